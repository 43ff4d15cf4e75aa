/*
 * Holds document fields as dynamically typed values in insertion-ordered maps, and defines how
 * they compare, convert and change. A Value carries a type tag that decides which of its members
 * counts; arrays, maps and transforms sit behind shared pointers and are copied only when
 * arrayRef() or mapRef() finds them shared. An array may also keep its stored bytes, which
 * equality and ordering use as a shortcut until the array is changed. compare() gives one order
 * across types, while operator== differs from it for NaN and transforms. Map pairs a list of
 * entries with a hash table of positions, and every append or removal must keep the two in step.
 */
#include "docdb/value.h"

#include "docdb/doc_path.h"
#include "docdb/encoded_array.h"
#include "docdb/utf8_order.h"

#include <QHashFunctions>
#include <QTimeZone>

#include <algorithm>
#include <bit>
#include <cmath>

namespace docdb {

// ---- Timestamp --------------------------------------------------------------------------------

Timestamp Timestamp::fromMicros(qint64 micros) {
    qint64 secs = micros / 1000000;
    qint64 rest = micros % 1000000;
    // Division truncates toward zero, so a time before the epoch is borrowed into range to keep
    // nanoseconds non-negative: -1 µs becomes second -1 with 999999000 ns, and toMicros() turns
    // that back into -1.
    if (rest < 0) {
        rest += 1000000;
        secs -= 1;
    }
    return Timestamp{secs, qint32(rest * 1000)};
}

Timestamp Timestamp::fromMillis(qint64 millis) { return fromMicros(millis * 1000); }

Timestamp Timestamp::fromDateTime(const QDateTime& dt) { return fromMillis(dt.toMSecsSinceEpoch()); }

qint64 Timestamp::toMicros() const { return seconds * 1000000 + nanoseconds / 1000; }

// With non-negative nanoseconds the division rounds down, toward the past: second -1 with
// 999999000 ns gives -1000 + 999 = -1 ms.
qint64 Timestamp::toMillis() const { return seconds * 1000 + nanoseconds / 1000000; }

// Keeps milliseconds only; anything finer is dropped.
QDateTime Timestamp::toDateTime() const { return QDateTime::fromMSecsSinceEpoch(toMillis()); }

// ---- Value ------------------------------------------------------------------------------------

namespace {
// One shared empty array, so that toArray() can return a reference whatever the type.
const Array& emptyArray() {
    static const Array a;
    return a;
}
const Map& emptyMap() {
    static const Map m;
    return m;
}
}  // namespace

Value::Value(bool b) : type_(Type::Bool), b_(b) {}
Value::Value(int i) : type_(Type::Int), i_(i) {}
Value::Value(unsigned int i) : type_(Type::Int), i_(qint64(i)) {}
Value::Value(long i) : type_(Type::Int), i_(qint64(i)) {}
Value::Value(long long i) : type_(Type::Int), i_(qint64(i)) {}
Value::Value(unsigned long i) : type_(Type::Int), i_(qint64(i)) {}
Value::Value(unsigned long long i) : type_(Type::Int), i_(qint64(i)) {}
Value::Value(double d) : type_(Type::Double), d_(d) {}
Value::Value(const char* s) : type_(Type::String), s_(QString::fromUtf8(s)) {}
Value::Value(const QString& s) : type_(Type::String), s_(s) {}
Value::Value(QString&& s) : type_(Type::String), s_(std::move(s)) {}
Value::Value(const QByteArray& b) : type_(Type::Bytes), bytes_(b) {}
Value::Value(const Timestamp& t) : type_(Type::Timestamp), ts_(t) {}
Value::Value(const QDateTime& dt) : type_(Type::Timestamp), ts_(Timestamp::fromDateTime(dt)) {}
Value::Value(const Array& a) : type_(Type::Array), array_(std::make_shared<Array>(a)) {}
Value::Value(Array&& a) : type_(Type::Array), array_(std::make_shared<Array>(std::move(a))) {}
// Braces choose this overload: Value{1, 2} is an array of two, and Value{1} an array of one.
Value::Value(std::initializer_list<Value> a) : type_(Type::Array), array_(std::make_shared<Array>(a)) {}
Value::Value(const Map& m) : type_(Type::Map), map_(std::make_shared<Map>(m)) {}
Value::Value(Map&& m) : type_(Type::Map), map_(std::make_shared<Map>(std::move(m))) {}
Value::Value(const Transform& t) : type_(Type::Transform), transform_(std::make_shared<Transform>(t)) {}

// The one place that sets encoded_. The flag promises that array_ points to an EncodedArray, which
// every static_cast from *array_ relies on, so it must be cleared whenever array_ is given a plain
// Array.
Value::Value(std::shared_ptr<detail::EncodedArray> encoded)
    : type_(Type::Array), encoded_(true), array_(std::move(encoded)) {}

const detail::EncodedArray* Value::encodedArray() const {
    return encoded_ ? static_cast<const detail::EncodedArray*>(array_.get()) : nullptr;
}

// A reference shares s_ with strings and only the type tells them apart, so a reference never
// equals a string of the same text.
Value Value::reference(const QString& documentPath) {
    Value v;
    v.type_ = Type::Reference;
    v.s_ = documentPath;
    return v;
}

// No conversion between types: an integer 1 reads as false, as does every value that is not a
// Bool.
bool Value::toBool() const { return type_ == Type::Bool ? b_ : false; }

qint64 Value::toInt() const {
    if (type_ == Type::Int) return i_;
    if (type_ == Type::Double) {
        // NaN has no integer to truncate to and reads as 0; other reals lose their fraction toward
        // zero, so -2.7 gives -2.
        if (std::isnan(d_)) return 0;
        return qint64(std::trunc(d_));
    }
    return 0;
}

double Value::toDouble() const {
    if (type_ == Type::Double) return d_;
    if (type_ == Type::Int) return double(i_);
    return 0.0;
}

QString Value::toString() const {
    return (type_ == Type::String || type_ == Type::Reference) ? s_ : QString();
}

QByteArray Value::toBytes() const { return type_ == Type::Bytes ? bytes_ : QByteArray(); }

Timestamp Value::toTimestamp() const { return type_ == Type::Timestamp ? ts_ : Timestamp{}; }

QDateTime Value::toDateTime() const {
    return type_ == Type::Timestamp ? ts_.toDateTime() : QDateTime();
}

const Array& Value::toArray() const {
    if (type_ != Type::Array) return emptyArray();
    // The elements of an encoded array must be asked for through elements(), not read from
    // *array_. The cast drops no const, since a const Value holds a const pointer to a mutable
    // array.
    return encoded_ ? static_cast<detail::EncodedArray&>(*array_).elements() : *array_;
}

const Map& Value::toMap() const { return type_ == Type::Map ? *map_ : emptyMap(); }

// The fallback for other types is itself a Delete transform, so check the type first: the result
// alone cannot tell a real deletion from a value that is no transform.
const Transform& Value::toTransform() const {
    static const Transform none{Transform::Kind::Delete, nullptr};
    return type_ == Type::Transform ? *transform_ : none;
}

// Write access. A value of another type is replaced by an empty array, losing what it held, and an
// array shared with other Values is detached first so that they don't see the change.
Array& Value::arrayRef() {
    if (type_ != Type::Array) *this = Value(Array{});
    if (encoded_) {
        // Changed from here on, so no longer what its stored form says.
        auto& kept = static_cast<detail::EncodedArray&>(*array_);
        // Asked for before the move below, which takes the Array base of the same object.
        const Array& elements = kept.elements();
        // The new array is complete before the assignment lets go of the old one, which kept and
        // elements still refer to. A shared one is copied, since its other holders go on using it
        // in encoded form.
        array_ = array_.use_count() > 1 ? std::make_shared<Array>(elements)
                                        : std::make_shared<Array>(std::move(static_cast<Array&>(kept)));
        encoded_ = false;
    } else if (array_.use_count() > 1) {
        // Copies one level: nested arrays and maps stay shared until their own arrayRef() or
        // mapRef() is called.
        array_ = std::make_shared<Array>(*array_);
    }
    return *array_;
}

// As arrayRef(): another type becomes an empty map, and a map held elsewhere is copied before it
// is handed out for writing.
Map& Value::mapRef() {
    if (type_ != Type::Map) *this = Value(Map{});
    if (map_.use_count() > 1) map_ = std::make_shared<Map>(*map_);
    return *map_;
}

QString Value::debugString() const {
    switch (type_) {
    case Type::Null: return QStringLiteral("null");
    case Type::Bool: return b_ ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Int: return QString::number(i_);
    // Seventeen significant digits tell any two doubles apart; 0.1 prints as 0.10000000000000001.
    case Type::Double: return QString::number(d_, 'g', 17);
    case Type::Timestamp:
        return QStringLiteral("Timestamp(%1, %2)").arg(ts_.seconds).arg(ts_.nanoseconds);
    case Type::String: return QLatin1Char('"') + s_ + QLatin1Char('"');
    case Type::Bytes: return QStringLiteral("bytes(%1)").arg(QString::fromLatin1(bytes_.toHex()));
    case Type::Reference: return QStringLiteral("ref(%1)").arg(s_);
    case Type::Array: {
        QStringList parts;
        for (const auto& v : toArray()) parts << v.debugString();
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Type::Map: {
        QStringList parts;
        for (const auto& [k, v] : *map_) parts << k + QStringLiteral(": ") + v.debugString();
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Type::Transform: return QStringLiteral("FieldValue");
    }
    return {};
}

// Not fully reversible through fromVariant(): a reference comes back as a plain string, a
// transform as null, and map keys lose their written order because QVariantMap sorts them.
QVariant Value::toVariant() const {
    switch (type_) {
    case Type::Null: return QVariant();
    case Type::Bool: return b_;
    case Type::Int: return i_;
    case Type::Double: return d_;
    case Type::Timestamp: return QVariant::fromValue(ts_);
    case Type::String:
    case Type::Reference: return s_;
    case Type::Bytes: return bytes_;
    case Type::Array: {
        QVariantList l;
        const Array& a = toArray();
        l.reserve(qsizetype(a.size()));
        for (const auto& v : a) l << v.toVariant();
        return l;
    }
    case Type::Map: return map_->toVariantMap();
    case Type::Transform: return QVariant();
    }
    return {};
}

Value Value::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Value();
    switch (v.typeId()) {
    case QMetaType::Bool: return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    // Character types count as numbers here, so a char 'A' becomes the integer 65, not a string.
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return Value(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return Value(v.toDouble());
    case QMetaType::QString: return Value(v.toString());
    case QMetaType::QByteArray: return Value(v.toByteArray());
    case QMetaType::QDateTime: return Value(v.toDateTime());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Array a;
        for (const auto& e : v.toList()) a.push_back(fromVariant(e));
        return Value(std::move(a));
    }
    case QMetaType::QVariantMap: return Value(Map::fromVariantMap(v.toMap()));
    // The keys arrive in the hash's arbitrary order; equality and compare() do not depend on it,
    // but a walk over the new map does.
    case QMetaType::QVariantHash: {
        Map m;
        const auto h = v.toHash();
        for (auto it = h.begin(); it != h.end(); ++it) m.insert(it.key(), fromVariant(it.value()));
        return Value(std::move(m));
    }
    default: break;
    }
    // The exact type id is required, so that a type merely convertible to Timestamp is not taken
    // for one. Everything else is kept as its text, which is empty when Qt has no conversion.
    if (v.canConvert<Timestamp>() && v.typeId() == qMetaTypeId<Timestamp>()) return Value(v.value<Timestamp>());
    return Value(v.toString());
}

namespace {
// Read from the same bytes: the same elements, whichever of them was decoded.
bool sameStoredForm(const Value& a, const Value& b) {
    // False means only that the shortcut does not apply: a plain array, or different bytes, may
    // still hold equal elements, and the caller must compare those.
    const detail::EncodedArray* x = a.encodedArray();
    const detail::EncodedArray* y = b.encodedArray();
    return x && y && (x == y || x->bytes() == y->bytes());
}
}  // namespace

bool operator==(const Value& a, const Value& b) {
    // Numbers are equal across kinds, so 5 equals 5.0. compare() ranks two NaNs as equal, hence
    // the extra test; NaN against any other number already compares as different.
    if (a.isNumber() && b.isNumber()) return compare(a, b) == 0 && !(a.isDouble() && std::isnan(a.d_));
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
    case Value::Type::Null: return true;
    case Value::Type::Bool: return a.b_ == b.b_;
    case Value::Type::Timestamp: return a.ts_ == b.ts_;
    case Value::Type::String:
    case Value::Type::Reference: return a.s_ == b.s_;
    case Value::Type::Bytes: return a.bytes_ == b.bytes_;
    case Value::Type::Array:
        // A NaN is equal to nothing, not even to itself.
        if (sameStoredForm(a, b) && !a.encodedArray()->holdsNaN()) return true;
        return a.toArray() == b.toArray();
    case Value::Type::Map: return *a.map_ == *b.map_;
    // Equal only when both share one Transform object: the results of two serverTimestamp() calls
    // differ, although compare() returns 0 for them.
    case Value::Type::Transform: return a.transform_ == b.transform_;
    default: return false;
    }
}

// ---- ordering ---------------------------------------------------------------------------------

int typeOrder(Value::Type t) {
    switch (t) {
    case Value::Type::Null: return 0;
    case Value::Type::Bool: return 1;
    case Value::Type::Int:
    case Value::Type::Double: return 2;
    case Value::Type::Timestamp: return 3;
    case Value::Type::String: return 4;
    case Value::Type::Bytes: return 5;
    case Value::Type::Reference: return 6;
    case Value::Type::Array: return 7;
    case Value::Type::Map: return 8;
    case Value::Type::Transform: return 9;
    }
    return 9;
}

int compareUtf8(const QString& a, const QString& b) {
    // UTF-16 units order as code points do, except surrogates against U+E000..U+FFFF: only the
    // first differing pair needs that fix, so nothing is converted.
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t u = x[i].unicode(), v = y[i].unicode();
        if (u == v) continue;
        // Below 0xD800 on either side the raw units already order correctly. Otherwise
        // U+E000..U+FFFF moves down to 0xD800..0xF7FF and surrogates up to 0xF800..0xFFFF. For
        // U+1F600 against U+FF5E, 0xD83D becomes 0xF83D and 0xFF5E becomes 0xF75E, so the emoji
        // sorts last, as its code point does.
        if (u >= 0xD800 && v >= 0xD800) {
            // Surrogates rank above the rest of the basic plane.
            if (u >= 0xE000) u -= 0x800;
            else u += 0x2000;
            if (v >= 0xE000) v -= 0x800;
            else v += 0x2000;
        }
        return u < v ? -1 : 1;
    }
    // One is a prefix of the other, and the shorter comes first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {
template <typename T>
int cmp3(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Maps compare by key, whatever order their keys were written in.
std::vector<const Map::Entry*> sortedEntries(const Map& m) {
    // Pointers into the map rather than copies, valid only while the map is left unchanged.
    std::vector<const Map::Entry*> out;
    out.reserve(size_t(m.size()));
    for (const auto& e : m) out.push_back(&e);
    std::sort(out.begin(), out.end(),
              [](const Map::Entry* x, const Map::Entry* y) { return compareUtf8(x->first, y->first) < 0; });
    return out;
}

int compareNumbers(const Value& a, const Value& b) {
    // Two integers never pass through double, which would make 9007199254740993 equal to
    // 9007199254740992.
    if (a.isInt() && b.isInt()) return cmp3(a.toInt(), b.toInt());
    const double x = a.toDouble();
    const double y = b.toDouble();
    const bool xn = std::isnan(x), yn = std::isnan(y);
    // NaN sorts before every other number and level with itself. Sorting needs such a fixed place,
    // since the plain comparisons below are false for NaN.
    if (xn || yn) return xn && yn ? 0 : (xn ? -1 : 1);
    if (x < y) return -1;
    if (x > y) return 1;
    // Equal as doubles; an int beyond 2^53 may still differ from the double.
    if (a.isInt() && b.isDouble()) return cmp3(static_cast<long double>(a.toInt()), static_cast<long double>(y));
    if (a.isDouble() && b.isInt()) return cmp3(static_cast<long double>(x), static_cast<long double>(b.toInt()));
    return 0;
}
}  // namespace

// Returns -1, 0 or 1. A 0 is not the same as operator==: it also covers two NaNs and any two
// transforms.
int compare(const Value& a, const Value& b) {
    const int ta = typeOrder(a.type()), tb = typeOrder(b.type());
    if (ta != tb) return ta < tb ? -1 : 1;
    switch (a.type()) {
    case Value::Type::Null: return 0;
    case Value::Type::Bool: return cmp3(a.toBool(), b.toBool());
    case Value::Type::Int:
    case Value::Type::Double: return compareNumbers(a, b);
    case Value::Type::Timestamp: return cmp3(a.toTimestamp(), b.toTimestamp()) ;
    // Byte-wise on UTF-8, so the order is the same as the engine's index order.
    case Value::Type::String: return compareUtf8(a.toString(), b.toString());
    case Value::Type::Bytes: {
        const int c = a.toBytes().compare(b.toBytes());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Value::Type::Reference: return cmp3(a.toString(), b.toString());
    case Value::Type::Array: {
        // No NaN check as in operator==, because here a NaN ranks level with itself and equal
        // bytes do mean 0.
        if (sameStoredForm(a, b)) return 0;
        const auto& x = a.toArray();
        const auto& y = b.toArray();
        for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
            const int c = compare(x[i], y[i]);
            if (c) return c;
        }
        // All shared positions are equal, so the shorter array comes first: [1, 2] before [1, 2,
        // 0].
        return cmp3(x.size(), y.size());
    }
    case Value::Type::Map: {
        const auto x = sortedEntries(a.toMap());
        const auto y = sortedEntries(b.toMap());
        // Pair by pair in key order, the key before its value: {a: 1, b: 2} sorts before {a: 1, c:
        // 0} because b precedes c, and {a: 2} after {a: 1, b: 0} because the first value decides.
        for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
            const int kc = compareUtf8(x[i]->first, y[i]->first);
            if (kc) return kc;
            const int c = compare(x[i]->second, y[i]->second);
            if (c) return c;
        }
        return cmp3(x.size(), y.size());
    }
    case Value::Type::Transform: return 0;
    }
    return 0;
}

// ---- Map --------------------------------------------------------------------------------------

Map::Map(std::initializer_list<Entry> entries) {
    // Through insert(), so a repeated key keeps its first position and takes its last value.
    for (const auto& e : entries) insert(e.first, e.second);
}

namespace {
// Below this many keys a scan is as quick as hashing, and small maps are most of them.
constexpr size_t kIndexedFrom = 16;

size_t hashOf(QStringView key) { return Map::keyHash(key); }
}  // namespace

// The hash that appendUnique() accepts must come from here. The seed can differ from one process
// to the next, so a hash must not be stored in a file.
size_t Map::keyHash(QStringView key) { return qHash(key, QHashSeed::globalSeed()); }

// Returns the position in entries_, or -1. Without a table it scans; with one, each slot holds a
// position in entries_ or -1 for free.
qsizetype Map::indexOf(QStringView key) const {
    if (slots_.empty()) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) return qsizetype(i);
        return -1;
    }
    // Slot counts are powers of two, so the mask stands in for a modulo. The probe ends at the
    // first free slot, and there is one because the table is kept at most half full.
    const size_t mask = slots_.size() - 1;
    for (size_t s = hashOf(key) & mask; slots_[s] >= 0; s = (s + 1) & mask)
        if (entries_[size_t(slots_[s])].first == key) return slots_[s];
    return -1;
}

// slotCount must be a power of two and larger than the number of entries, or the probing would
// miss slots or never end. Keys are not compared, as they are taken to be distinct.
void Map::rebuildIndex(size_t slotCount) {
    slots_.assign(slotCount, -1);
    const size_t mask = slotCount - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        size_t s = hashOf(entries_[i].first) & mask;
        while (slots_[s] >= 0) s = (s + 1) & mask;
        slots_[s] = qint32(i);
    }
}

// The table stays at most half full, so that probes stay short.
void Map::indexLast() {
    const size_t n = entries_.size();
    if (slots_.empty()) {
        // The 16th key creates 64 slots. They serve up to 32 keys; the 33rd makes 66 > 64 and the
        // table doubles to 128.
        if (n >= kIndexedFrom) rebuildIndex(std::bit_ceil(n * 4));
        return;
    }
    // The rebuild walks all entries, the new last one included, so nothing is left to place.
    if (n * 2 > slots_.size()) return rebuildIndex(slots_.size() * 2);
    indexLast(hashOf(entries_.back().first));
}

// Places the entry just appended, using a hash the caller already has. When there is no table, or
// it is too full, the other overload takes over and the hash goes unused.
void Map::indexLast(size_t hash) {
    if (slots_.empty() || entries_.size() * 2 > slots_.size()) return indexLast();
    const size_t mask = slots_.size() - 1;
    size_t s = hash & mask;
    while (slots_[s] >= 0) s = (s + 1) & mask;
    slots_[s] = qint32(entries_.size() - 1);
}

// A key that holds null counts as missing here, while find() and value() do see it.
bool Map::has(const QString& key) const {
    const Value* v = find(key);
    return v && !v->isNull();
}

Value Map::value(const QString& key, const Value& fallback) const {
    const Value* v = find(key);
    return v ? *v : fallback;
}

const Value* Map::find(const QString& key) const {
    const qsizetype i = indexOf(key);
    return i < 0 ? nullptr : &entries_[size_t(i)].second;
}

Value* Map::find(const QString& key) {
    const qsizetype i = indexOf(key);
    return i < 0 ? nullptr : &entries_[size_t(i)].second;
}

// A new key is appended holding null; an existing one keeps its place. Use the reference before
// the map gains or loses a key, as entries may then move.
Value& Map::operator[](const QString& key) {
    const qsizetype i = indexOf(key);
    if (i >= 0) return entries_[size_t(i)].second;
    entries_.emplace_back(key, Value());
    indexLast();
    return entries_.back().second;
}

void Map::insert(const QString& key, const Value& v) { (*this)[key] = v; }

void Map::insert(const QString& key, Value&& v) { (*this)[key] = std::move(v); }

// Skips the lookup, so the caller must know that the key is absent; a duplicate would leave two
// entries, of which a lookup finds only one.
void Map::appendUnique(QString key, Value&& v) {
    entries_.emplace_back(std::move(key), std::move(v));
    indexLast();
}

void Map::appendUnique(QString key, size_t hash, Value&& v) {
    entries_.emplace_back(std::move(key), std::move(v));
    indexLast(hash);
}

void Map::reserve(qsizetype n) {
    entries_.reserve(size_t(n));
    // The table sized once for the keys to come, rather than rebuilt twice as a decoded map fills.
    if (n < qsizetype(kIndexedFrom) || n > (1 << 16)) return;
    // For 20 keys this asks for 80 and rounds up to 128 slots. The table then exists before the
    // 16th key, so each append must enter itself there, and it is never shrunk here.
    const size_t want = std::bit_ceil(size_t(n) * 4);
    if (slots_.size() < want) rebuildIndex(want);
}

void Map::clear() {
    entries_.clear();
    // Cleared together with the entries, since leftover slots would point at positions that are
    // gone.
    slots_.clear();
}

bool Map::remove(const QString& key) {
    const qsizetype i = indexOf(key);
    if (i < 0) return false;
    if (!slots_.empty()) {
        // Linear probing: the entries after the freed slot move back when their own slot lies
        // at or before it, so that every probe still reaches them.
        const size_t mask = slots_.size() - 1;
        // Finds the slot by the position it holds, which is unique, rather than by comparing keys
        // again.
        size_t hole = hashOf(key) & mask;
        while (slots_[hole] != qint32(i)) hole = (hole + 1) & mask;
        for (size_t s = (hole + 1) & mask; slots_[s] >= 0; s = (s + 1) & mask) {
            const size_t home = hashOf(entries_[size_t(slots_[s])].first) & mask;
            // The second case is a run that wraps past the table's end. With the hole at 5 and s
            // at 7, a home of 4 moves back, but 6 stays, as its probe never crosses slot 5. With
            // the hole at 62 and s at 1, a home of 60 moves and 0 stays.
            const bool reachesHole = hole <= s ? (home <= hole || home > s) : (home <= hole && home > s);
            if (reachesHole) {
                slots_[hole] = slots_[s];
                hole = s;
            }
        }
        slots_[hole] = -1;
        // Erasing closes the gap in entries_, so every later position drops by one.
        for (auto& slot : slots_)
            if (slot > qint32(i)) --slot;
    }
    // Done last, because the probing above still reads entries_ by the old positions.
    entries_.erase(entries_.begin() + i);
    return true;
}

QStringList Map::keys() const {
    QStringList out;
    out.reserve(size());
    for (const auto& e : entries_) out << e.first;
    return out;
}

const Value* Map::findPath(const QStringList& segments) const {
    const Map* cur = this;
    const Value* v = nullptr;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (!cur) return nullptr;
        v = cur->find(segments[i]);
        if (!v) return nullptr;
        // A value that is no map ends the walk only if more segments follow: with b = 5, the path
        // a.b finds 5 and a.b.c finds nothing.
        cur = v->isMap() ? &v->toMap() : nullptr;
    }
    return v;
}

const Value* Map::findPath(const QString& dottedPath) const {
    if (dottedPath.contains(QLatin1Char('`'))) {
        QStringList segments;
        if (!paths::parseField(dottedPath, &segments)) return nullptr;
        return findPath(segments);
    }
    // Index upkeep looks paths up for every written document: walk the segments in place.
    const Map* cur = this;
    const Value* v = nullptr;
    for (qsizetype from = 0;;) {
        const qsizetype dot = dottedPath.indexOf(QLatin1Char('.'), from);
        const QStringView segment = QStringView(dottedPath).mid(from, dot < 0 ? dottedPath.size() - from : dot - from);
        // An empty segment, as in "a..b", "a." or an empty path, names nothing, even if a map
        // holds an empty key.
        if (segment.isEmpty() || !cur) return nullptr;
        const qsizetype at = cur->indexOf(segment);
        v = at < 0 ? nullptr : &cur->entries_[size_t(at)].second;
        if (!v || dot < 0) return v;
        cur = v->isMap() ? &v->toMap() : nullptr;
        from = dot + 1;
    }
}

bool operator==(const Map& a, const Map& b) {
    // Keys are distinct, so with equal sizes it is enough to find each entry of a in b; the order
    // of keys does not matter.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Same position first: maps written by the same code keep one order.
        const Map::Entry& e = a.at(i);
        const Value* other = b.at(i).first == e.first ? &b.at(i).second : b.find(e.first);
        if (!other || *other != e.second) return false;
    }
    return true;
}

QVariantMap Map::toVariantMap() const {
    QVariantMap out;
    for (const auto& [k, v] : entries_) out.insert(k, v.toVariant());
    return out;
}

Map Map::fromVariantMap(const QVariantMap& m) {
    Map out;
    for (auto it = m.begin(); it != m.end(); ++it) out.insert(it.key(), Value::fromVariant(it.value()));
    return out;
}

// ---- field values -----------------------------------------------------------------------------

namespace FieldValue {
Value serverTimestamp() { return Value(Transform{Transform::Kind::ServerTimestamp, nullptr}); }
Value increment(qint64 by) {
    Transform t{Transform::Kind::Increment, nullptr};
    // Tells which of the two amounts holds the increment, so that whole numbers need not pass
    // through double.
    t.incrementIsInt = true;
    t.intAmount = by;
    return Value(t);
}
// Without this overload a plain int argument would be ambiguous between qint64 and double.
Value increment(int by) { return increment(qint64(by)); }
Value increment(double by) {
    Transform t{Transform::Kind::Increment, nullptr};
    t.incrementIsInt = false;
    t.realAmount = by;
    return Value(t);
}
Value arrayUnion(const Array& elements) {
    // The elements are copied into a constant array, so later changes to the caller's own array
    // don't reach the transform.
    return Value(Transform{Transform::Kind::ArrayUnion, std::make_shared<const Array>(elements)});
}
Value arrayRemove(const Array& elements) {
    return Value(Transform{Transform::Kind::ArrayRemove, std::make_shared<const Array>(elements)});
}
Value deleteField() { return Value(Transform{Transform::Kind::Delete, nullptr}); }
}  // namespace FieldValue

}  // namespace docdb
