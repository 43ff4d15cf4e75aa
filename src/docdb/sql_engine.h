#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace docdb::store {

// One prepared statement of an engine: parameters are numbered from 1, columns from 0.
class EngineStmt {
public:
    virtual ~EngineStmt() = default;
    virtual void bind(int i, qint64 v) = 0;
    virtual void bind(int i, const QString& v) = 0;
    virtual void bindBlob(int i, const QByteArray& v) = 0;
    virtual bool step() = 0;   // true while there is a row
    virtual void reset() = 0;  // ready to run again; the bindings stay
    virtual void clearBindings() = 0;
    virtual qint64 integer(int col) const = 0;
    virtual QString text(int col) const = 0;
    virtual QByteArray blob(int col) const = 0;
    // The same bytes where the engine holds them, until the next step or reset.
    virtual QByteArrayView blobView(int col) const = 0;
    virtual bool isNull(int col) const = 0;
};

// The SQL database under the document store: an SQLite file on a device, a PostgreSQL
// database on the shared server. Statements are written once, with "?N" parameters and the
// SQL both understand; what differs (schema, locking, the change log's numbering) sits here.
class SqlEngine {
public:
    enum class Kind { Sqlite, Postgres };
    virtual ~SqlEngine() = default;
    virtual Kind kind() const = 0;
    virtual QString name() const = 0;  // the file or the database, for messages
    // The database server's process serving this connection (PostgreSQL's backend), which
    // a wake-up names as its sender; 0 where there is none.
    virtual int sessionId() const { return 0; }

    virtual std::unique_ptr<EngineStmt> prepare(const QString& sql) = 0;
    virtual void exec(const QString& sql) = 0;
    // A write transaction: whoever holds one is the only writer of its change logs until it
    // ends. logs names them ("" the shared one; none: the shared one); a file has only that.
    virtual void begin(const QStringList& logs) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;  // safe outside a transaction
    virtual bool inTransaction() const = 0;
    // Opens a read transaction for the statements that follow when none is open and the
    // engine gains from one (SQLite takes and drops the file's read lock per statement
    // otherwise); true when it did, and endRead() closes it.
    virtual bool beginRead() { return false; }
    virtual void endRead() {}
    virtual qint64 changedRows() const = 0;
    // Gives back what the engine holds for speed only (its cache of pages, its mapping of the
    // file); outside a transaction, else nothing. cacheBytes: what that cache holds now.
    virtual void releaseMemory() {}
    virtual qint64 cacheBytes() const { return 0; }
    // Folds a file's write-ahead log into the file and empties it, as its last close does.
    virtual void foldLog() {}

    // Creates the tables when missing, in a write transaction of its own.
    virtual void createSchema() = 0;
    // Appends a change-log entry to one of the transaction's logs; the number it returns is
    // more than the log's last one, in commit order (its writers are serialised by begin()),
    // and more than laterThan (the document's version as it stood, which another log may have
    // given). gone: for a deletion, the document as it last stood (encoded), else empty.
    virtual qint64 appendChange(const QString& log, const QString& opId, const QString& path, const QString& kind,
                                qint64 atMicros, const QByteArray& gone, qint64 laterThan) = 0;
    // Whether the change log is kept per log name (a column "ent" of changes), not one log.
    virtual bool separateLogs() const { return false; }
    // The engine's own structural check; empty when sound.
    virtual QStringList quickCheck(int maxProblems) = 0;
    // The position of needle in haystack as SQL (1-based, 0 when absent).
    virtual QString positionSql(const QString& haystack, const QString& needle) const = 0;
};

std::unique_ptr<SqlEngine> openSqliteEngine(const QString& file);  // empty: a private in-memory one

}  // namespace docdb::store
