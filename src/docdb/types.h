#pragma once

#include "docdb/value.h"
#include "errors/error.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace docdb {

// Error codes the rest of the system tests for (with dorvik::hasCode), as texts so that
// messages can quote them: the family's shared codes, and the database's own beside them.
namespace Code {
using namespace ::dorvik::Code;
inline constexpr const char* DataLoss = "data-loss";
inline constexpr const char* OutOfRange = "out-of-range";
inline constexpr const char* Unimplemented = "unimplemented";
}  // namespace Code

// The start of the message of a read that the local cache could not serve. The fake client
// raises it; the offline-safe layer recognises a cache miss by it whatever the error's type.
namespace CacheMiss {
inline constexpr const char* document = "Failed to get document from cache";
inline constexpr const char* documents = "Failed to get documents from cache";
}  // namespace CacheMiss

// Every failure of the database is one of these, thrown out of the awaited task or handed to
// a listener's error callback. message() is the detail; what() is "[code] message".
class Error : public ::dorvik::Error {
public:
    Error(QString code, QString message) : ::dorvik::Error(std::move(code), ::dorvik::kUnknownErrorKey, std::move(message)) {}
    const QString& message() const { return detail(); }
    QString toString() const { return QString::fromUtf8(what()); }
};

// Where a read is served from: the default asks the server and falls back to the local cache.
enum class Source { Default, Server, Cache };

enum class MetadataChanges { Exclude, Include };

struct SnapshotMetadata {
    bool fromCache = false;
    bool hasPendingWrites = false;
    friend bool operator==(const SnapshotMetadata&, const SnapshotMetadata&) = default;
};

// The document id as a query field ("__name__").
inline const QString kDocumentIdField = QStringLiteral("__name__");

// A field named by its segments, so that a key holding a dot ("a.b" as one key) can be
// reached. Wherever a field is named by text (filters, orders, update keys, merge fields,
// snapshot reads) its toString() form names it: plain keys joined by dots, a key with a dot,
// a backtick or a backslash quoted in backticks.
class FieldPath {
public:
    FieldPath(std::initializer_list<QString> segments);
    explicit FieldPath(QStringList segments);
    static FieldPath documentId();
    const QStringList& segments() const { return segments_; }
    QString toString() const;

private:
    QStringList segments_;
};

namespace detail {
class DocumentBody;
}

class DocumentSnapshot {
public:
    DocumentSnapshot() = default;
    DocumentSnapshot(QString path, std::optional<Map> data, SnapshotMetadata meta);
    // A stored document whose fields are read from its bytes until data() builds it.
    DocumentSnapshot(QString path, std::shared_ptr<const detail::DocumentBody> stored, SnapshotMetadata meta)
        : path_(std::move(path)), body_(std::move(stored)), meta_(meta) {}

    bool exists() const { return body_ != nullptr; }
    QString id() const { return path_.section(QLatin1Char('/'), -1); }
    const QString& path() const { return path_; }
    // The document's fields; empty when it does not exist.
    const Map& data() const;
    // The same fields built for the caller alone: a walk that reads each of many documents
    // whole once leaves nothing built in the store's cache of the documents read lately.
    Map dataCopy() const;
    // The value at a dotted field path, null when the document lacks it: a pointer into data()
    // once built, else into scratch, read without building the rest of the document.
    const Value* field(const QString& dottedField, Value& scratch) const;
    Value get(const QString& dottedField) const;
    Value get(const FieldPath& field) const;
    // Whether both hold the same fields with equal values (data() == other.data()).
    bool sameData(const DocumentSnapshot& other) const;
    const SnapshotMetadata& metadata() const { return meta_; }

private:
    QString path_;
    // Shared, never changed: a snapshot handed through a result, its changes, a listener's last
    // page and a list's rows is one copy of the document, not one per holder.
    std::shared_ptr<const detail::DocumentBody> body_;
    SnapshotMetadata meta_;
};

struct DocumentChange {
    enum class Type { Added, Modified, Removed };
    Type type;
    DocumentSnapshot document;
    int oldIndex = -1;  // -1 for added
    int newIndex = -1;  // -1 for removed
};

class QuerySnapshot {
public:
    QuerySnapshot() = default;
    QuerySnapshot(std::vector<DocumentSnapshot> docs, std::vector<DocumentChange> changes,
                  SnapshotMetadata meta, std::vector<Error> skipped = {})
        : docs_(std::move(docs)), changes_(std::move(changes)), meta_(meta), skipped_(std::move(skipped)) {}

    const std::vector<DocumentSnapshot>& docs() const { return docs_; }
    const std::vector<DocumentChange>& docChanges() const { return changes_; }
    qsizetype size() const { return qsizetype(docs_.size()); }
    bool empty() const { return docs_.empty(); }
    const SnapshotMetadata& metadata() const { return meta_; }
    // Stored documents the query could not read ("data-loss", naming each one): they are left
    // out of docs() instead of failing the whole query.
    const std::vector<Error>& skipped() const { return skipped_; }

private:
    std::vector<DocumentSnapshot> docs_;
    std::vector<DocumentChange> changes_;
    SnapshotMetadata meta_;
    std::vector<Error> skipped_;
};

struct Filter {
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge, ArrayContains, ArrayContainsAny, In, NotIn };
    QString field;  // dotted path, or kDocumentIdField
    Op op;
    Value value;    // an array for ArrayContainsAny / In / NotIn
};

struct OrderBy {
    QString field;
    bool descending = false;
};

struct Cursor {
    std::vector<Value> values;  // one per order-by field (the document id last, when implied)
    bool inclusive = true;      // startAt / endAt vs startAfter / endBefore
};

// Everything a query says, independent of where it runs.
struct QuerySpec {
    QString collectionPath;     // "produits" or "produits/abc/cles_digitales"
    bool collectionGroup = false;
    std::vector<Filter> filters;
    std::vector<OrderBy> orderBy;
    std::optional<qint64> limit;
    bool limitToLast = false;
    std::optional<Cursor> startAt;
    std::optional<Cursor> endAt;
};

struct SetOptions {
    bool merge = false;
    std::optional<QStringList> mergeFields;  // merge only these dotted fields
};

// One write of a batch or transaction.
struct Write {
    // Create: a set that fails "already-exists" when the document exists.
    enum class Kind { Set, Update, Delete, Create };
    Kind kind = Kind::Set;
    QString path;  // document path
    Map data;      // Set, Create: the fields; Update: dotted field paths to values
    SetOptions options;
};

// One committed write as the change log keeps it.
struct ChangeLogEntry {
    qint64 sequence = 0;
    QString operationId;
    QString path;  // the document
    QString kind;  // "set", "update", "delete" or "create"
    Timestamp at;
    std::optional<Map> gone;  // a deletion: the document as it last stood (when the log kept it)
};

struct ChangeLogQuery {
    qint64 afterSequence = 0;  // entries after this one
    QString collectionPath;    // only documents directly in it; empty for every collection
    int limit = 500;           // at most 1,000 a page
    QString log;               // which change log where the store keeps several ("" the shared one)
};

struct ChangeLogPage {
    std::vector<ChangeLogEntry> entries;
    qint64 lastSequence = 0;  // the log's newest entry when read, whatever the filter
};

struct AggregateField {
    enum class Kind { Count, Sum, Average };
    Kind kind = Kind::Count;
    QString field;  // empty for count
    QString alias;  // "count", "sum_<field>", "average_<field>" when empty
};

class AggregateSnapshot {
public:
    AggregateSnapshot() = default;
    explicit AggregateSnapshot(Map values) : values_(std::move(values)) {}
    qint64 count() const { return values_.value(QStringLiteral("count")).toInt(); }
    // Sums stay integers while every summed value is an integer; an average is always real
    // and null over no values.
    Value get(const QString& alias) const { return values_.value(alias); }
    const Map& values() const { return values_; }

private:
    Map values_;
};

}  // namespace docdb
