#pragma once

#include "docdb/composite_index.h"
#include "docdb/value.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace docdb {
class Error;
}

namespace docdb::store {

// A prepared statement from the store's cache; reset when the handle goes away.
class Stmt {
public:
    Stmt(class SqliteStore* store, QString sql, sqlite3_stmt* s) : store_(store), sql_(std::move(sql)), s_(s) {}
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt(Stmt&& o) noexcept : store_(o.store_), sql_(std::move(o.sql_)), s_(o.s_) { o.s_ = nullptr; }
    ~Stmt();

    Stmt& bind(int i, qint64 v);
    Stmt& bind(int i, const QString& v);
    Stmt& bind(int i, const QByteArray& v);  // as a blob
    bool step();  // true while there is a row
    void run();  // steps to the end, then resets for the next bindings

    qint64 integer(int col) const;
    QString text(int col) const;
    QByteArray blob(int col) const;
    bool isNull(int col) const;

private:
    [[noreturn]] void fail() const;
    class SqliteStore* store_;
    QString sql_;
    sqlite3_stmt* s_;
};

// Index entries of a document: (dotted field path, sort key).
using IndexEntries = std::vector<std::pair<QString, QByteArray>>;
struct DocumentIndex {
    IndexEntries scalars;   // every field reached through maps (arrays and maps by rank only)
    IndexEntries elements;  // every array element, once per distinct key
};
DocumentIndex indexOf(const Map& data);
// The entries of the two versions of a document (either may be absent) that can differ: the
// fields both hold with the same value are left out of both.
std::pair<DocumentIndex, DocumentIndex> changedIndex(const Map* before, const Map* after);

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

// The SQLite file: documents, their side index tables, applied operation ids and the change
// log. Everything runs on the caller's thread; values always travel as bound parameters.
class SqliteStore {
public:
    explicit SqliteStore(const QString& file);  // an empty name opens a private in-memory store
    ~SqliteStore();
    const QString& fileName() const { return file_; }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    void begin();
    void commit();
    void rollback();

    Stmt prepare(const QString& sql);

    // The collection's key, or -1 when nothing was ever written there (create makes one).
    qint64 collectionKey(const QString& path, bool create);
    std::vector<Collection> collectionsInGroup(const QString& collectionId);

    std::optional<StoredDocument> get(qint64 coll, const QString& id);
    qint64 version(qint64 coll, const QString& id);  // 0 when absent
    void put(qint64 coll, const QString& id, const Map* oldData, const Map& newData, qint64 version);
    void remove(qint64 coll, const QString& id, const Map& oldData);
    qint64 count(qint64 coll);
    // Removes a document and every index row naming it, without its old fields: the way out
    // for a damaged record, which can then be written again.
    void purge(qint64 coll, const QString& id);

    // A stored record's fields, or nullopt when it cannot be decoded: the damage is logged
    // once per document and its path kept for takeDamaged(), so that it fails alone.
    std::optional<Map> decodeStored(const QString& path, const QByteArray& blob);
    // The paths found damaged since the last call.
    QStringList takeDamaged();
    // Rows changed by the last statement.
    qint64 changedRows() const;

    bool operationApplied(const QString& opId);
    void recordOperation(const QString& opId, qint64 atMicros);
    // Appends to the change log and returns the new sequence number, which is also the
    // changed document's version.
    qint64 appendChange(const QString& opId, const QString& path, const char* kind, qint64 atMicros);
    qint64 lastSequence();

    // Declares a composite index; the first declaration in a file back-fills it from the stored
    // documents in one transaction, later opens find it built. Must not run inside a write.
    void addCompositeIndex(const CompositeIndex& index);
    // The declared indexes over the collection.
    std::vector<const DeclaredIndex*> compositeIndexesOf(qint64 coll);
    // Inside the first write of the process: the entries of indexes built by an earlier run but
    // not declared by this one are dropped, since this run's writes would not maintain them.
    void dropUndeclaredIndexes();
    // Queries answered from a composite index, for tests.
    qint64 compositeScans = 0;

private:
    friend class Stmt;
    void release(const QString& sql, sqlite3_stmt* s);
    void exec(const char* sql);
    QString collectionPathOf(qint64 coll);
    void noteDamaged(const QString& path, const Error& e);
    void createSchema();
    void writeIndex(qint64 coll, const QString& id, const Map* oldData, const Map* newData);
    void writeComposite(qint64 coll, const QString& id, const Map* oldData, const Map* newData);

    sqlite3* db_ = nullptr;
    QString file_;
    QHash<QString, sqlite3_stmt*> cache_;
    QHash<QString, qint64> collections_;
    std::vector<std::unique_ptr<DeclaredIndex>> composites_;
    QHash<qint64, std::vector<const DeclaredIndex*>> compositesOf_;  // by collection key
    bool undeclaredDropped_ = false;
    QStringList damaged_;
    QSet<QString> damageLogged_;
};

}  // namespace docdb::store
