#pragma once

#include "docdb/composite_index.h"
#include "docdb/value.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace docdb {
class Error;
}

namespace docdb::detail {
class DocumentBody;
}

namespace docdb::store {

class EngineStmt;
class SqlEngine;

// A prepared statement from the store's cache, given back to it when the handle goes.
// A prepared statement kept by its store: borrowed in place while it is in use, reset and
// handed back when this goes; one asked for while it is in use is prepared again for the
// time, then dropped.
struct CachedStmt {
    std::unique_ptr<EngineStmt> s;
    bool inUse = false;
};

class Stmt {
public:
    explicit Stmt(CachedStmt* kept);
    explicit Stmt(std::unique_ptr<EngineStmt> spare);
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt(Stmt&& o) noexcept;
    ~Stmt();

    Stmt& bind(int i, qint64 v);
    Stmt& bind(int i, const QString& v);
    Stmt& bind(int i, const QByteArray& v);  // as a blob
    bool step();  // true while there is a row
    void run();  // steps to the end, then resets for the next bindings

    qint64 integer(int col) const;
    QString text(int col) const;
    QByteArray blob(int col) const;
    QByteArrayView blobView(int col) const;  // valid until the next step
    bool isNull(int col) const;

private:
    CachedStmt* kept_ = nullptr;
    std::unique_ptr<EngineStmt> spare_;
    EngineStmt* s_ = nullptr;
};

// Index entries of a document: (dotted field path, sort key).
using IndexEntries = std::vector<std::pair<QString, QByteArray>>;
struct DocumentIndex {
    IndexEntries scalars;   // every field reached through maps (arrays and maps by rank only)
    IndexEntries elements;  // every array element, once per distinct key
};
// The field paths a declared collection keeps single-field rows for (a path indexes its value
// and, for an array, its elements); collections without a declaration index every field.
struct IndexedFields {
    QSet<QString> paths;
    std::vector<std::pair<QString, QStringList>> split;  // path, its segments; sorted by path
    explicit IndexedFields(const QStringList& fieldPaths);
    bool has(const QString& path) const { return paths.contains(path); }
};
DocumentIndex indexOf(const Map& data, const IndexedFields* declared = nullptr);
// The entries of the two versions of a document (either may be absent) that can differ: the
// fields both hold with the same value are left out of both.
std::pair<DocumentIndex, DocumentIndex> changedIndex(const Map* before, const Map* after,
                                                     const IndexedFields* declared = nullptr);

struct StoredDocument {
    Map data;
    qint64 version = 0;
    bool damaged = false;  // the record exists but cannot be decoded; data is empty
};

struct Collection {
    qint64 key;
    QString path;
};

// A composite index as the store knows it: its row id in composite_indexes keys its entries.
struct DeclaredIndex {
    qint64 id;
    CompositeIndex index;
};

// Documents, their side index tables, applied operation ids and the change log, over an SQL
// engine (an SQLite file, or PostgreSQL on the shared server). Everything runs on the caller's
// thread; values always travel as bound parameters.
class DocumentStore {
public:
    explicit DocumentStore(const QString& file);  // an SQLite file; empty: a private in-memory store
    explicit DocumentStore(std::unique_ptr<SqlEngine> engine);
    ~DocumentStore();
    const QString& fileName() const { return file_; }
    SqlEngine& engine() { return *engine_; }
    bool inTransaction() const;
    DocumentStore(const DocumentStore&) = delete;
    DocumentStore& operator=(const DocumentStore&) = delete;

    // A write transaction whose change-log entries go in logs ("" the shared one; none: that).
    void begin(const QStringList& logs = {});
    void commit();
    void rollback();
    // The reads of one query in one read transaction, where the engine gains from it.
    class ReadScope {
    public:
        explicit ReadScope(DocumentStore& db);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        DocumentStore& db_;
        bool began_;
    };

    Stmt prepare(const QString& sql);

    // The collection's key, or -1 when nothing was ever written there (create makes one).
    qint64 collectionKey(const QString& path, bool create);
    std::vector<Collection> collectionsInGroup(const QString& collectionId);

    std::optional<StoredDocument> get(qint64 coll, const QString& id);
    // Inside a write on the shared server, where each read is a round trip: reads the stored
    // documents at those paths in one statement, and the write's first get() of each is
    // answered from it. Elsewhere it does nothing.
    void prefetch(const std::vector<QString>& documentPaths);
    // The stored documents at these (collection key, id) pairs, in their order, nullopt where
    // absent: read in one statement, so from one read transaction.
    std::vector<std::optional<StoredDocument>> getMany(const std::vector<std::pair<qint64, QString>>& keys);
    qint64 version(qint64 coll, const QString& id);  // 0 when absent
    void put(qint64 coll, const QString& id, const Map* oldData, const Map& newData, qint64 version);
    // Whether composite index rows carry their document's row id in docs ("doc", SQLite's),
    // which a scan reads the document by instead of looking its name up: a row written before
    // (or by an earlier version) has none, and a scan then finds the document by its name.
    bool rowsNameDocs() const;
    void remove(qint64 coll, const QString& id, const Map& oldData);
    qint64 count(qint64 coll);
    // Removes a document and every index row naming it, without its old fields: the way out
    // for a damaged record, which can then be written again.
    void purge(qint64 coll, const QString& id);

    // A stored record's fields, or nullopt when it cannot be decoded: the damage is logged
    // once per document and its path kept for takeDamaged(), so that it fails alone.
    std::optional<Map> decodeStored(const QString& path, const QByteArray& blob);
    // The same check, the record's fields left in its bytes until they are read (see
    // detail::DocumentBody); null when it cannot be decoded. A document read again with the
    // same bytes is the one read before, not checked again and built already if something
    // built it: a list's query run again after each commit reads mostly what it read before.
    // version: the record's, when the read has it: one read at the version kept is known the
    // same without its bytes compared (the sequence of a write is never given to another write
    // of the path; what a rolled-back transaction read is forgotten).
    std::shared_ptr<const detail::DocumentBody> readStored(const QString& path, QByteArrayView blob,
                                                           qint64 version = kUnknownVersion);
    static constexpr qint64 kUnknownVersion = -1;
    // The paths found damaged since the last call.
    QStringList takeDamaged();
    // Records the records found damaged since the last call in the file (outside a write; a
    // record replaced meanwhile is left alone). A count or a sum served from index rows cannot
    // see that a record is damaged without reading it: the rule is that a record counts, by
    // what its index rows say, until a read finds it damaged, and from then on no count or sum
    // includes it (count() neither), as no query returns it. Replacing or deleting it (purge)
    // ends the mark.
    void markDamaged();
    // Whether a record of the collection is marked damaged.
    bool hasDamaged(qint64 coll);
    // Rows changed by the last statement.
    qint64 changedRows() const;

    bool operationApplied(const QString& opId);
    // Which of these operations were applied, in as few reads as their number allows.
    QSet<QString> operationsApplied(const QStringList& opIds);
    void recordOperation(const QString& opId, qint64 atMicros);
    // Appends to one of the transaction's change logs and returns the new sequence number,
    // which is also the changed document's version, so more than laterThan (its version until
    // now). gone: for a deletion, the document as it last stood.
    qint64 appendChange(const QString& log, const QString& opId, const QString& path, const char* kind, qint64 atMicros,
                        const Map* gone = nullptr, qint64 laterThan = 0);
    qint64 lastSequence(const QString& log = QString());
    // The number a log's sequences start after (0 for the shared one), nullopt for a log that
    // has no entry yet where the engine keeps several.
    std::optional<qint64> logBase(const QString& log);
    // The SQL that holds a statement on changes to one log (parameter n its name), "" where the
    // engine keeps one log; and the logs there are.
    QString logFilter(int n) const;
    QStringList logs();

    // Declares a composite index; the first declaration in a file back-fills it from the stored
    // documents in one transaction, later opens find it built. Must not run inside a write.
    void addCompositeIndex(const CompositeIndex& index);
    // The declared indexes over the collection (or over the collections with that id).
    std::vector<const DeclaredIndex*> compositeIndexesOf(qint64 coll);
    std::vector<const DeclaredIndex*> compositeIndexesOfGroup(const QString& collectionId) const;
    // Inside the first write of the process: the entries of indexes built by an earlier run but
    // not declared by this one are dropped, since this run's writes would not maintain them.
    void dropUndeclaredIndexes();
    // Room for what the query planner keeps between queries (its plans), emptied whenever the
    // declared indexes or indexed fields change, which the plans rest on.
    std::shared_ptr<void>& plannerCache() { return plannerCache_; }
    // Point sets (a table's rows of one field and key) that a planner's count found at its cap.
    // Counting such a set again walks as many rows for the same answer, so it stays large until
    // the collection has taken a quarter of the cap in document writes through this store. Only
    // the plan rests on it, never a result (writes through other connections go unseen).
    std::optional<qint64> knownLarge(qint64 coll, const QString& table, const QString& field, const QByteArray& key,
                                     qint64 cap) const;
    void noteCount(qint64 coll, const QString& table, const QString& field, const QByteArray& key, qint64 n,
                   qint64 cap);
    // Queries answered from a composite index, for tests.
    qint64 compositeScans = 0;
    // Counts and sums answered from composite index rows, for tests.
    qint64 aggregatesFromRows = 0;
    // Sees the text of every statement prepared, for tests of what a plan asks the engine.
    std::function<void(const QString& sql)> preparing;

    // Whether a statement ran since the last call, one under a Quiet scope aside.
    bool takeUsed() { return std::exchange(used_, false); }
    // The statements of a poll that finds nothing most of the time (the change log's tail):
    // they neither count as a use nor wake a resting store.
    class Quiet {
    public:
        explicit Quiet(DocumentStore& db) : db_(db), was_(std::exchange(db.quiet_, true)) {}
        ~Quiet() { db_.quiet_ = was_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        DocumentStore& db_;
        bool was_;
    };
    // Gives the engine's memory held for speed back (outside a transaction); onWake runs at the
    // next statement prepared, before it.
    void rest(std::function<void()> onWake);

    // Declares the fields of a collection id that get single-field rows. A declaration that
    // differs from the file's back-fills or drops those rows once, in one transaction. Must not
    // run inside a write.
    void declareIndexedFields(const QString& collectionId, const QStringList& fieldPaths);
    // Runs the declarations made inside it in one transaction at most, begun by the first that
    // writes: a new file's dozens of declarations cost one sync, not one each. On a failure none
    // of them stays, on file or in memory.
    void declareTogether(const std::function<void()>& declarations);
    // The declaration over the collection (or the collection id), or nullptr: every field.
    const IndexedFields* declaredFields(qint64 coll);
    const IndexedFields* declaredFieldsOfGroup(const QString& collectionId) const;
    // The collection id of a collection key (empty when unknown).
    QString groupOf(qint64 coll);

private:
    void exec(const QString& sql);
    // The documents read lately, by path: two generations, the older dropped whole when the
    // newer holds kReadBytesKept (its bodies' stored form, paths and entries, what a walk over a
    // large collection leaves behind) or kReadsKept documents, a document read again
    // moving to the newer. Bounded by bytes, so that a query run again over a large collection's
    // ten thousand documents finds them as one over a hundred does, instead of missing each
    // once its documents outnumber a count.
    static constexpr qsizetype kReadsKept = 65536;
    static constexpr qsizetype kReadBytesKept = 24 * 1024 * 1024;
    // An entry's own cost beside its body and its path's text: the hash node, the shared
    // pointer's block and the allocator's headers.
    static constexpr qsizetype kReadEntryBytes = 96;
    struct ReadLately {
        std::shared_ptr<const detail::DocumentBody> doc;
        qint64 version = kUnknownVersion;
        qsizetype size = 0;  // of its stored bytes
    };
    QHash<QString, ReadLately> readLately_, readBefore_;
    qsizetype readLatelyBytes_ = 0;
    void forgetReadLately();
    struct Prefetched {
        bool found = false;
        QByteArray data;
        qint64 version = 0;
    };
    std::optional<Prefetched> takePrefetched(qint64 coll, const QString& id);
    StoredDocument decodeGot(qint64 coll, const QString& id, const QByteArray& data, qint64 version);
    QHash<std::pair<qint64, QString>, Prefetched> prefetched_;  // until the write ends
    // "SELECT coll, name, data, version FROM docs WHERE (coll=?1 AND name=?2) OR ..." for n
    // documents, built once per n.
    // lock: the rows locked until the write ends, in key order.
    const QString& readManySql(size_t n, bool lock = false);
    std::vector<QString> readManySql_, lockManySql_;
    QString collectionPathOf(qint64 coll);
    void noteDamaged(const QString& path, const Error& e);
    // doc: the document's row id where rows carry it (rowsNameDocs).
    void writeIndex(qint64 coll, const QString& id, const Map* oldData, const Map* newData, std::optional<qint64> doc);
    void writeComposite(qint64 coll, const QString& id, const Map* oldData, const Map* newData, std::optional<qint64> doc);
    // Once per store: the rows written before rows carried their document's row id get it.
    void nameRowsDocs();
    // Rows (first, name, a, b) into head's table, many rows per statement; rows already
    // there are left alone.
    // third: a third value every row shares, bound as ?3 after the first two.
    template <typename A>
    void insertRows(const QString& head, qint64 first, const QString& name,
                    const std::vector<std::pair<A, QByteArray>>& rows, std::optional<qint64> third = {});
    // "(?1,?2,?3,?4),(?1,?2,?5,?6),..." for n rows (with third "(?1,?2,?3,?4,?5),(?1,?2,?3,?6,?7)"),
    // built once per n.
    const QString& valuesOfRows(size_t n, bool third = false);
    std::vector<QString> valuesOfRows_[2];
    // head + valuesOfRows(n, third) + " ON CONFLICT DO NOTHING", built once: a write's few
    // index rows are not worth a new statement text each time.
    QString rowsSql(const QString& head, size_t n, bool third);
    QHash<QString, std::vector<QString>> rowsSql_[2];
    void reindexGroup(const QString& collectionId, const IndexedFields* before, const IndexedFields* after);
    // Once per store: index rows written with a long value's whole key get its bounded one.
    void upgradeIndexKeys();
    void restoreUndeclaredFields();

    std::unique_ptr<SqlEngine> engine_;
    QString file_;
    std::unordered_map<QString, CachedStmt> cache_;
    bool used_ = false;
    bool quiet_ = false;
    std::function<void()> onWake_;
    QHash<QString, qint64> collections_;
    std::vector<std::unique_ptr<DeclaredIndex>> composites_;
    QHash<qint64, std::vector<const DeclaredIndex*>> compositesOf_;  // by collection key
    std::shared_ptr<void> plannerCache_;
    bool undeclaredDropped_ = false;
    bool declaringTogether_ = false;  // inside declareTogether
    bool declarationsBegun_ = false;  // its transaction is open
    void beginDeclaration();
    void commitDeclaration();
    void rollbackDeclaration();
    QStringList damaged_;
    QStringList unmarked_;  // found damaged, not yet recorded by markDamaged
    QSet<QString> damageLogged_;
    QHash<QString, std::shared_ptr<const IndexedFields>> indexedFields_;  // by collection id
    QHash<qint64, QString> groups_;                                       // collection key -> id
    QHash<qint64, qint64> writes_;  // documents written or removed, by collection key
    struct Counted {
        qint64 n;
        qint64 writes;  // the collection's count in writes_ when counted
    };
    QHash<QByteArray, Counted> large_;
};

template <typename A>
void DocumentStore::insertRows(const QString& head, qint64 first, const QString& name,
                             const std::vector<std::pair<A, QByteArray>>& rows, std::optional<qint64> third) {
    // One statement for many rows; chunked so that only a few statement shapes get cached.
    constexpr size_t kChunk = 64;
    const int shared = third ? 3 : 2;
    for (size_t at = 0; at < rows.size(); at += kChunk) {
        const size_t n = std::min(kChunk, rows.size() - at);
        Stmt ins = prepare(rowsSql(head, n, third.has_value()));
        ins.bind(1, first).bind(2, name);
        if (third) ins.bind(3, *third);
        for (size_t i = 0; i < n; ++i)
            ins.bind(int(shared + 1 + 2 * i), rows[at + i].first).bind(int(shared + 2 + 2 * i), rows[at + i].second);
        ins.run();
    }
}

}  // namespace docdb::store
