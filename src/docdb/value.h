#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace docdb {

class Value;
class Map;
using Array = std::vector<Value>;
namespace detail {
class EncodedArray;
}

// A point in time as the database stores it: seconds and nanoseconds since the epoch (UTC).
struct Timestamp {
    qint64 seconds = 0;
    qint32 nanoseconds = 0;

    static Timestamp fromDateTime(const QDateTime& dt);
    static Timestamp fromMicros(qint64 micros);
    static Timestamp fromMillis(qint64 millis);
    QDateTime toDateTime() const;  // local time, microsecond precision is lost beyond ms by QDateTime
    qint64 toMicros() const;
    qint64 toMillis() const;

    friend bool operator==(const Timestamp&, const Timestamp&) = default;
    friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

// Write-time instructions that are resolved against the stored value when a write commits.
struct Transform {
    enum class Kind { ServerTimestamp, Increment, ArrayUnion, ArrayRemove, Delete };
    Kind kind;
    std::shared_ptr<const Array> elements;  // ArrayUnion / ArrayRemove
    bool incrementIsInt = true;
    qint64 intAmount = 0;
    double realAmount = 0.0;
};

// A dynamically typed document value. Integers and reals stay distinct kinds (a stored 5 is not
// a stored 5.0) but compare equal by number; maps keep their keys in insertion order.
class Value {
public:
    enum class Type { Null, Bool, Int, Double, Timestamp, String, Bytes, Reference, Array, Map, Transform };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b);
    Value(int i);
    Value(unsigned int i);
    Value(long i);
    Value(long long i);
    Value(unsigned long i);
    Value(unsigned long long i);
    Value(double d);
    Value(const char* s);
    Value(const QString& s);
    Value(QString&& s);
    Value(const QByteArray& b);
    Value(const Timestamp& t);
    Value(const QDateTime& dt);  // stored as a timestamp
    Value(const Array& a);
    Value(Array&& a);
    Value(std::initializer_list<Value> a);  // an array
    Value(const Map& m);
    Value(Map&& m);
    Value(const Transform& t);

    static Value reference(const QString& documentPath);
    // The engine's: an array of a stored document, kept encoded until it is first read.
    explicit Value(std::shared_ptr<detail::EncodedArray> encoded);
    // That array's stored form while it is unchanged since it was read; null otherwise.
    const detail::EncodedArray* encodedArray() const;

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isInt() const { return type_ == Type::Int; }
    bool isDouble() const { return type_ == Type::Double; }
    bool isNumber() const { return type_ == Type::Int || type_ == Type::Double; }
    bool isString() const { return type_ == Type::String; }
    bool isBytes() const { return type_ == Type::Bytes; }
    bool isTimestamp() const { return type_ == Type::Timestamp; }
    bool isReference() const { return type_ == Type::Reference; }
    bool isArray() const { return type_ == Type::Array; }
    bool isMap() const { return type_ == Type::Map; }
    bool isTransform() const { return type_ == Type::Transform; }

    // Strict accessors return the default of the kind when the value is of another kind.
    bool toBool() const;
    qint64 toInt() const;      // a double is truncated toward zero
    double toDouble() const;   // an int is widened
    QString toString() const;  // a string, or the reference path; empty otherwise
    QByteArray toBytes() const;
    Timestamp toTimestamp() const;
    QDateTime toDateTime() const;
    const Array& toArray() const;
    const Map& toMap() const;
    const Transform& toTransform() const;

    // Mutable access detaches shared storage first; the value must already hold that kind.
    Array& arrayRef();
    Map& mapRef();

    // Display form used by error messages and debugging; not a storage format.
    QString debugString() const;

    // Conversions to and from Qt's variant (for widgets and the local store).
    QVariant toVariant() const;
    static Value fromVariant(const QVariant& v);

    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

private:
    Type type_ = Type::Null;
    bool b_ = false;
    bool encoded_ = false;  // an array whose array_ is an EncodedArray
    qint64 i_ = 0;
    double d_ = 0.0;
    Timestamp ts_;
    QString s_;       // String, Reference
    QByteArray bytes_;
    std::shared_ptr<Array> array_;
    std::shared_ptr<Map> map_;
    std::shared_ptr<Transform> transform_;
};

// Ordered string-keyed map. Replacing a key keeps its position; new keys go to the end. Past a
// few keys a hash table of positions finds keys, so that building a wide map stays linear; keys
// are never to be changed through an iterator.
class Map {
public:
    using Entry = std::pair<QString, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using iterator = std::vector<Entry>::iterator;

    Map() = default;
    Map(std::initializer_list<Entry> entries);

    bool isEmpty() const { return entries_.empty(); }
    qsizetype size() const { return qsizetype(entries_.size()); }
    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    // Present and not null: the "holds a value" test used throughout.
    bool has(const QString& key) const;
    Value value(const QString& key, const Value& fallback = Value()) const;
    const Value* find(const QString& key) const;
    Value* find(const QString& key);
    Value& operator[](const QString& key);  // inserts null when absent
    void insert(const QString& key, const Value& v);
    void insert(const QString& key, Value&& v);
    bool remove(const QString& key);
    // For decoders of data known to hold each key once: adds at the end without looking for
    // the key first. Should a key repeat all the same, lookups find its first value.
    void appendUnique(QString key, Value&& v);
    // The same with the key's keyHash(), which a decoder keeps with the field names it reads.
    void appendUnique(QString key, size_t hash, Value&& v);
    // The hash a map files a key under (Qt's, seeded: a request's keys come from outside).
    static size_t keyHash(QStringView key);
    void reserve(qsizetype n);
    QStringList keys() const;
    void clear();

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const Entry& at(qsizetype i) const { return entries_[size_t(i)]; }

    // Dotted-path access into nested maps ("categorie.boutique.id"); a key holding a dot is
    // named in backticks ("prix.`1.5`"), see FieldPath.
    const Value* findPath(const QString& dottedPath) const;
    const Value* findPath(const QStringList& segments) const;

    // Same keys with equal values, whatever their order (as the database compares maps); the
    // order itself is seen through keys().
    friend bool operator==(const Map& a, const Map& b);
    friend bool operator!=(const Map& a, const Map& b) { return !(a == b); }

    QVariantMap toVariantMap() const;  // loses key order; for Qt APIs only
    static Map fromVariantMap(const QVariantMap& m);

private:
    qsizetype indexOf(QStringView key) const;
    void indexLast();
    void indexLast(size_t hash);
    void rebuildIndex(size_t slotCount);
    std::vector<Entry> entries_;
    // Open addressing over positions in entries_ (-1: free), kept only past a few keys.
    std::vector<qint32> slots_;
};

// The one total order across kinds: null < bool < numbers < timestamps < strings < bytes <
// references < arrays < maps. Integers and reals compare by number (NaN first among numbers);
// maps compare by their keys in sorted order, not in the order they were written.
int compare(const Value& a, const Value& b);
// Rank of a kind in that order; numbers share one rank, so ranges never cross kinds.
int typeOrder(Value::Type t);

// Field values for writes.
namespace FieldValue {
Value serverTimestamp();
Value increment(qint64 by);
Value increment(int by);
Value increment(double by);
Value arrayUnion(const Array& elements);
Value arrayRemove(const Array& elements);
Value deleteField();
}  // namespace FieldValue

}  // namespace docdb

Q_DECLARE_METATYPE(docdb::Timestamp)
