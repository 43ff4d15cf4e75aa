#include "docdb/sql_engine.h"

#include "docdb/types.h"

#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace docdb::store {

namespace {

[[noreturn]] void failWith(sqlite3* db, const QString& what) {
    throw Error(Code::Internal, QStringLiteral("Local database: %1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db))));
}

// Another process opening the same file at the same moment (a second instance, the stand-alone
// back end) can hold it for the few statements of its own open: wait and try again, a bounded
// number of times, where SQLite gives up at once (a journal-mode change, a lock upgrade).
template <typename F>
void retryWhileBusy(sqlite3* db, F&& step) {
    for (int attempt = 0;; ++attempt) {
        try {
            step();
            return;
        } catch (const Error&) {
            const int rc = sqlite3_extended_errcode(db) & 0xff;
            if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || attempt >= 100) throw;
            sqlite3_sleep(20);
        }
    }
}

class SqliteStmt final : public EngineStmt {
public:
    SqliteStmt(QString sql, sqlite3_stmt* s) : sql_(std::move(sql)), s_(s) {}
    ~SqliteStmt() override { sqlite3_finalize(s_); }

    void bind(int i, qint64 v) override {
        if (sqlite3_bind_int64(s_, i, v) != SQLITE_OK) fail();
    }
    // Texts and blobs are bound where they stand, held here until the bindings are cleared:
    // SQLite copying each one cost a write's statements an allocation a value.
    void bind(int i, const QString& v) override {
        if (i < 1) {
            const QByteArray u = v.toUtf8();
            if (sqlite3_bind_text(s_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT) != SQLITE_OK) fail();
            return;
        }
        QByteArray& u = held(i);
        u = v.toUtf8();
        if (sqlite3_bind_text(s_, i, u.constData(), int(u.size()), SQLITE_STATIC) != SQLITE_OK) fail();
    }
    void bindBlob(int i, const QByteArray& v) override {
        // A null pointer would bind SQL NULL rather than an empty blob.
        if (v.isEmpty() || i < 1) {
            const int rc = v.isEmpty() ? sqlite3_bind_zeroblob(s_, i, 0)
                                       : sqlite3_bind_blob(s_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            if (rc != SQLITE_OK) fail();
            return;
        }
        QByteArray& b = held(i);
        b = v;
        // Bytes it does not own (fromRawData) may go before the statement runs.
        if (!b.data_ptr().isMutable()) b.detach();
        if (sqlite3_bind_blob(s_, i, b.constData(), int(b.size()), SQLITE_STATIC) != SQLITE_OK) fail();
    }
    bool step() override {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail();
    }
    void reset() override { sqlite3_reset(s_); }
    void clearBindings() override {
        sqlite3_clear_bindings(s_);
        held_.clear();
    }
    qint64 integer(int col) const override { return sqlite3_column_int64(s_, col); }
    QString text(int col) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
        return QString::fromUtf8(p, sqlite3_column_bytes(s_, col));
    }
    QByteArray blob(int col) const override { return blobView(col).toByteArray(); }
    QByteArrayView blobView(int col) const override {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, col));
        return QByteArrayView(p, sqlite3_column_bytes(s_, col));
    }
    bool isNull(int col) const override { return sqlite3_column_type(s_, col) == SQLITE_NULL; }

private:
    [[noreturn]] void fail() const { failWith(sqlite3_db_handle(s_), sql_.left(60)); }
    QByteArray& held(int i) {
        if (size_t(i) > held_.size()) held_.resize(size_t(i));
        return held_[size_t(i) - 1];
    }
    QString sql_;
    sqlite3_stmt* s_;
    std::vector<QByteArray> held_;  // by parameter, from 1
};

class SqliteEngine final : public SqlEngine {
public:
    static constexpr qint64 kMapBytes = 268435456;
    explicit SqliteEngine(const QString& file) : file_(file) {
        const QByteArray name = file.isEmpty() ? QByteArray(":memory:") : file.toUtf8();
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(name.constData(), &db_, flags, nullptr) != SQLITE_OK) {
            const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
            sqlite3_close(db_);
            db_ = nullptr;
            throw Error(Code::Unavailable, QStringLiteral("Cannot open the local database %1: %2").arg(file, msg));
        }
        sqlite3_busy_timeout(db_, 5000);
        try {
            // WAL with a sync on every commit: a committed batch survives a killed process and a
            // power cut.
            if (!file.isEmpty()) retryWhileBusy(db_, [this] { exec(QStringLiteral("PRAGMA journal_mode=WAL")); });
            exec(QStringLiteral("PRAGMA synchronous=FULL"));
            // The index tables hold a row per field of every document: keep their hot pages in memory.
            exec(QStringLiteral("PRAGMA cache_size=-65536"));
            exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
            if (!file.isEmpty()) exec(QStringLiteral("PRAGMA mmap_size=%1").arg(kMapBytes));
            exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        } catch (...) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw;
        }
    }
    ~SqliteEngine() override {
        append_.reset();
        sqlite3_finalize(begin_);
        sqlite3_finalize(commit_);
        beginRead_.reset();
        endRead_.reset();
        sqlite3_close(db_);
    }

    Kind kind() const override { return Kind::Sqlite; }
    QString name() const override { return file_; }

    std::unique_ptr<EngineStmt> prepare(const QString& sql) override {
        const QByteArray u = sql.toUtf8();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db_, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            failWith(db_, sql.left(60));
        return std::make_unique<SqliteStmt>(sql, s);
    }

    void exec(const QString& sql) override {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : "?");
            sqlite3_free(err);
            throw Error(Code::Internal, QStringLiteral("Local database: %1").arg(msg));
        }
    }

    // Prepared once, as the reads' are: parsing them again cost every commit a few statements.
    void begin(const QStringList&) override { runKept(begin_, "BEGIN IMMEDIATE"); }
    void commit() override { runKept(commit_, "COMMIT"); }
    void rollback() override {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool inTransaction() const override { return !sqlite3_get_autocommit(db_); }
    // Prepared once: a query pays for these two on every run.
    bool beginRead() override {
        if (!sqlite3_get_autocommit(db_)) return false;
        if (!beginRead_) beginRead_ = prepare(QStringLiteral("BEGIN"));
        beginRead_->step();
        beginRead_->reset();
        return true;
    }
    void endRead() override {
        if (sqlite3_get_autocommit(db_)) return;
        try {
            if (!endRead_) endRead_ = prepare(QStringLiteral("COMMIT"));
            endRead_->step();
            endRead_->reset();
        } catch (const Error&) {
            rollback();
        }
    }
    qint64 changedRows() const override { return sqlite3_changes64(db_); }
    void releaseMemory() override {
        if (!sqlite3_get_autocommit(db_)) return;
        sqlite3_db_release_memory(db_);
#ifdef __GLIBC__
        // The cache's pages were small allocations: the allocator keeps them from the system
        // until asked.
        malloc_trim(0);
#endif
        // A new limit unmaps the file (no statement holds a page outside a transaction); the
        // old one maps it again, no page of it resident until read.
        if (!file_.isEmpty()) {
            exec(QStringLiteral("PRAGMA mmap_size=0"));
            exec(QStringLiteral("PRAGMA mmap_size=%1").arg(kMapBytes));
        }
    }
    void foldLog() override {
        if (!file_.isEmpty()) exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    qint64 cacheBytes() const override {
        int used = 0, highwater = 0;
        sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_USED, &used, &highwater, 0);
        return used;
    }

    void createSchema() override {
        retryWhileBusy(db_, [this] {
            begin(QStringList());
            try {
                createTables();
                commit();
            } catch (...) {
                rollback();
                throw;
            }
        });
    }

    // One log, one writer: every document's version is an earlier number of it.
    qint64 appendChange(const QString&, const QString& opId, const QString& path, const QString& kind, qint64 atMicros,
                        const QByteArray& gone, qint64) override {
        if (!append_)
            append_ = prepare(QStringLiteral("INSERT INTO changes(op_id, path, kind, at, gone) VALUES(?1, ?2, ?3, ?4, ?5)"));
        append_->bind(1, opId);
        append_->bind(2, path);
        append_->bind(3, kind);
        append_->bind(4, atMicros);
        append_->bindBlob(5, gone);
        while (append_->step()) {
        }
        append_->reset();
        return sqlite3_last_insert_rowid(db_);
    }

    QStringList quickCheck(int maxProblems) override {
        QStringList problems;
        auto s = prepare(QStringLiteral("PRAGMA quick_check(%1)").arg(maxProblems));
        while (s->step()) {
            const QString line = s->text(0);
            if (line != QLatin1String("ok")) problems << line;
        }
        return problems;
    }

    QString positionSql(const QString& haystack, const QString& needle) const override {
        return QStringLiteral("instr(%1, %2)").arg(haystack, needle);
    }

private:
    void createTables() {
        exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS collections(key INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE,"
            " grp TEXT NOT NULL);"
            "CREATE INDEX IF NOT EXISTS collections_grp ON collections(grp);"
            "CREATE TABLE IF NOT EXISTS docs(coll INTEGER NOT NULL, name TEXT NOT NULL,"
            " version INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(coll, name));"
            "CREATE TABLE IF NOT EXISTS field_index(coll INTEGER NOT NULL, field TEXT NOT NULL,"
            " key BLOB NOT NULL, name TEXT NOT NULL, PRIMARY KEY(coll, field, key, name)) WITHOUT ROWID;"
            "CREATE TABLE IF NOT EXISTS element_index(coll INTEGER NOT NULL, field TEXT NOT NULL,"
            " key BLOB NOT NULL, name TEXT NOT NULL, PRIMARY KEY(coll, field, key, name)) WITHOUT ROWID;"
            "CREATE TABLE IF NOT EXISTS applied_operations(op_id TEXT PRIMARY KEY,"
            " applied_at INTEGER NOT NULL) WITHOUT ROWID;"
            // A plain rowid sequence: AUTOINCREMENT costs a sqlite_sequence update on every write.
            // Sequence numbers never go back as long as the newest change stays in the log.
            "CREATE TABLE IF NOT EXISTS changes(seq INTEGER PRIMARY KEY, op_id TEXT NOT NULL,"
            // gone: a deletion's document as it last stood, so that its owner is still known.
            " path TEXT NOT NULL, kind TEXT NOT NULL, at INTEGER NOT NULL, gone BLOB);"
            // A row per built composite index; its entries are keyed by the row's id.
            "CREATE TABLE IF NOT EXISTS composite_indexes(id INTEGER PRIMARY KEY, def TEXT NOT NULL UNIQUE);"
            // Collection ids whose documents index only the fields listed (one per line).
            "CREATE TABLE IF NOT EXISTS indexed_fields(grp TEXT PRIMARY KEY, fields TEXT NOT NULL);"
            // totals: the numbers of the index's totals fields (composite::totalsOf), or null.
            // doc: the row id of the document in docs, which a scan reads it by (see
            // DocumentStore::rowsNameDocs); null or stale, the document is found by its name.
            "CREATE TABLE IF NOT EXISTS composite_index(idx INTEGER NOT NULL, coll INTEGER NOT NULL,"
            " key BLOB NOT NULL, name TEXT NOT NULL, totals BLOB, doc INTEGER, PRIMARY KEY(idx, coll, key, name))"
            " WITHOUT ROWID;"
            // Records found undecodable (see markDamaged).
            "CREATE TABLE IF NOT EXISTS damaged(coll INTEGER NOT NULL, name TEXT NOT NULL,"
            " PRIMARY KEY(coll, name)) WITHOUT ROWID;"
            // How the rows of the side tables were written (see upgradeIndexKeys).
            "CREATE TABLE IF NOT EXISTS store_format(name TEXT PRIMARY KEY, value INTEGER NOT NULL);"));
        // Files made before index rows carried totals.
        auto has = prepare(QStringLiteral("SELECT 1 FROM pragma_table_info('composite_index') WHERE name='totals'"));
        if (!has->step()) exec(QStringLiteral("ALTER TABLE composite_index ADD COLUMN totals BLOB"));
        // Files made before index rows named their documents' row ids (DocumentStore fills them in).
        auto hasDoc = prepare(QStringLiteral("SELECT 1 FROM pragma_table_info('composite_index') WHERE name='doc'"));
        if (!hasDoc->step()) exec(QStringLiteral("ALTER TABLE composite_index ADD COLUMN doc INTEGER"));
        // Files made before the log kept deleted documents.
        auto hasGone = prepare(QStringLiteral("SELECT 1 FROM pragma_table_info('changes') WHERE name='gone'"));
        if (!hasGone->step()) exec(QStringLiteral("ALTER TABLE changes ADD COLUMN gone BLOB"));
    }

    // Fails as exec() does, with the same words.
    void runKept(sqlite3_stmt*& kept, const char* sql) {
        if (!kept && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &kept, nullptr) != SQLITE_OK) {
            kept = nullptr;
            return exec(QString::fromLatin1(sql));
        }
        const int rc = sqlite3_step(kept);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
            sqlite3_reset(kept);
            return;
        }
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_reset(kept);
        throw Error(Code::Internal, QStringLiteral("Local database: %1").arg(msg));
    }

    sqlite3* db_ = nullptr;
    QString file_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    std::unique_ptr<EngineStmt> append_;
    std::unique_ptr<EngineStmt> beginRead_, endRead_;
};

}  // namespace

std::unique_ptr<SqlEngine> openSqliteEngine(const QString& file) { return std::make_unique<SqliteEngine>(file); }

}  // namespace docdb::store
