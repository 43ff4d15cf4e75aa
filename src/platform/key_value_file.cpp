/*
 * Keeps entries in a SQLite table and puts whole files in place by rename. openExisting checks the
 * application id and the structure before it hands out a StoreFile, and create ends by going
 * through it too. create and copyTo both build under a ".new" name, sync, and move the result over
 * the target. save changes rows and the counter in user_version in one transaction, and savesOf
 * reads that counter so that two files can be compared. A StoreFile owns its connection, which is
 * opened without SQLite's own mutex, so two threads must not use it at once.
 */
#include "platform/key_value_file.h"

#include "clock/clock.h"
#include "docdb/owner_only_files.h"
#include "docdb/value_codec.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace platform::kvfile {

namespace {

// "DKVS" in the header: a SQLite file of anything else is not a store file.
constexpr int kApplicationId = 0x444B5653;

[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw std::runtime_error(std::string("local store: ") + what + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw std::runtime_error(std::string("local store: ") + msg);
    }
}

// Owns one prepared statement and finalizes it; a copy would finalize it twice, hence none. db is
// borrowed and must stay open as long.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) fail(db, sql);
    }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    void text(int i, const QString& v) {
        const QByteArray u = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as u is gone when this method returns.
        sqlite3_bind_text(s_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    void integer(int i, qint64 v) { sqlite3_bind_int64(s_, i, v); }
    void blob(int i, const QByteArray& v) { sqlite3_bind_blob64(s_, i, v.constData(), sqlite3_uint64(v.size()), SQLITE_TRANSIENT); }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(s_); }
    void run() {
        if (step() != SQLITE_DONE) fail(db_, sqlite3_sql(s_));
        sqlite3_reset(s_);
    }
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

int pragmaInt(sqlite3* db, const char* sql) {
    Stmt s(db, sql);
    if (s.step() != SQLITE_ROW) throw Unreadable(std::string("not readable: ") + sqlite3_errmsg(db));
    return sqlite3_column_int(s.get(), 0);
}

void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Moves tmp over path and makes the rename itself durable.
void moveIntoPlace(const QString& tmp, const QString& path) {
    // The contents go to disk before the name changes; the other way round, a power cut could
    // leave path naming a file whose data never arrived.
    syncFile(tmp);
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0)
        throw std::runtime_error("local store: cannot move " + tmp.toStdString() + " into place");
    syncFile(QFileInfo(path).absolutePath());
}

void removeLeftover(const QString& tmp) {
    // An earlier build cut short: never the only copy of anything.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(tmp + QLatin1String(suffix));
}

sqlite3* openRaw(const QString& path, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw Unreadable("cannot be opened: " + msg);
    }
    sqlite3_busy_timeout(db, 2000);
    return db;
}

template <typename Entries>
void writeEntries(Stmt& statement, const Entries& entries) {
    for (const Entry& e : entries) {
        statement.text(1, e.key);
        statement.integer(2, e.pos);
        statement.blob(3, docdb::codec::encodeValue(e.value));
        statement.run();
    }
}

}  // namespace

// Prepared once and kept; each use leaves its statement reset, whatever happens.
struct StoreFile::SaveStatements {
    explicit SaveStatements(sqlite3* db)
        : begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT"), saves(db, "PRAGMA user_version"),
          put(db, "INSERT OR REPLACE INTO entries(key, pos, value) VALUES(?1, ?2, ?3)"),
          del(db, "DELETE FROM entries WHERE key=?1") {}
    Stmt begin, commit, saves, put, del;
};

namespace {

// Runs a kept statement to its end and leaves it reset for the next save.
void runKept(sqlite3* db, Stmt& statement) {
    // rc is kept because the reset comes first: a statement still in mid-run can't take new
    // bindings and may hold its lock on the file.
    const int rc = statement.step();
    sqlite3_reset(statement.get());
    if (rc != SQLITE_DONE) fail(db, sqlite3_sql(statement.get()));
}

int keptInt(sqlite3* db, Stmt& statement) {
    const int rc = statement.step();
    const int value = rc == SQLITE_ROW ? sqlite3_column_int(statement.get(), 0) : 0;
    sqlite3_reset(statement.get());
    if (rc != SQLITE_ROW) fail(db, sqlite3_sql(statement.get()));
    return value;
}

}  // namespace

StoreFile::StoreFile(sqlite3* db) : db_(db) {}

std::unique_ptr<StoreFile> StoreFile::openExisting(const QString& path, bool readOnly) {
    const QFileInfo info(path);
    if (!info.exists()) throw Unreadable("missing");
    // SQLite would take an empty file for an empty database: for us it is a save that was lost.
    if (info.size() == 0) throw Unreadable("empty file");
    if (!readOnly)
        for (const char* suffix : {"", "-wal", "-shm"}) docdb::owner_only::narrowFile(path + QLatin1String(suffix));
    sqlite3* db = openRaw(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    // From here file owns db, so a throw further down closes the connection.
    std::unique_ptr<StoreFile> file(new StoreFile(db));
    if (pragmaInt(db, "PRAGMA application_id") != kApplicationId) throw Unreadable("not a local store file");
    {
        // Stops at the first problem; a sound file gives the single row "ok". The block finalizes
        // the statement, since SQLite refuses to switch to the write-ahead log while another one
        // is still reading.
        Stmt check(db, "PRAGMA quick_check(1)");
        if (check.step() != SQLITE_ROW) throw Unreadable(std::string("not readable: ") + sqlite3_errmsg(db));
        const auto* r = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!r || std::string(r) != "ok") throw Unreadable(std::string("damaged: ") + (r ? r : "?"));
    }
    if (!readOnly) {
        try {
            // A save is one small transaction appended to the log, synced before it counts.
            exec(db, "PRAGMA journal_mode=WAL");
            exec(db, "PRAGMA synchronous=FULL");
        } catch (const std::exception& e) {
            // exec throws a plain runtime_error; turned into Unreadable, it lets
            // KeyValueStore::open fall back to the backup.
            throw Unreadable(e.what());
        }
    }
    return file;
}

// saves lets a file rebuilt from a backup take over its counter: with 41 in both,
// KeyValueStore::open finds them equal and makes no new copy.
std::unique_ptr<StoreFile> StoreFile::create(const QString& path, const Entries& entries, int saves) {
    const QString tmp = path + QStringLiteral(".new");
    removeLeftover(tmp);
    if (!docdb::owner_only::prepareDatabaseFile(tmp))
        throw std::runtime_error("local store: cannot create " + tmp.toStdString());
    {
        std::unique_ptr<StoreFile> building(new StoreFile(openRaw(tmp, SQLITE_OPEN_READWRITE)));
        sqlite3* db = building->db_;
        exec(db, "PRAGMA journal_mode=DELETE");  // one self-contained file to move into place
        exec(db, "BEGIN");
        exec(db, "CREATE TABLE entries(key TEXT NOT NULL UNIQUE, pos INTEGER NOT NULL, value BLOB NOT NULL)");
        {
            Stmt ins(db, "INSERT INTO entries(key, pos, value) VALUES(?1, ?2, ?3)");
            writeEntries(ins, entries);
        }
        exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
        exec(db, ("PRAGMA user_version=" + std::to_string(saves)).c_str());
        exec(db, "COMMIT");
    }
    moveIntoPlace(tmp, path);
    return openExisting(path);
}

StoreFile::~StoreFile() {
    saving_.reset();  // its statements are finalized before the connection closes
    sqlite3_close(db_);
}

Entries StoreFile::readAll(QStringList* skipped) const {
    Entries out;
    Stmt s(db_, "SELECT key, pos, value FROM entries ORDER BY pos");
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        sqlite3_stmt* st = s.get();
        const QString key = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                              sqlite3_column_bytes(st, 0));
        const qint64 pos = sqlite3_column_int64(st, 1);
        // No copy is made: the bytes belong to SQLite and last until the next step, so they are
        // decoded in this pass.
        const QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(sqlite3_column_blob(st, 2)),
                                                         sqlite3_column_bytes(st, 2));
        try {
            out.push_back(Entry{key, pos, docdb::codec::decodeValue(bytes)});
        } catch (const std::exception&) {
            if (skipped) skipped->append(key);
        }
    }
    // Any other end means rows may be missing, so the part already read is not returned.
    if (rc != SQLITE_DONE) throw Unreadable(std::string("damaged: ") + sqlite3_errmsg(db_));
    return out;
}

int StoreFile::saves() const { return pragmaInt(db_, "PRAGMA user_version"); }

void StoreFile::save(const Entries& set, const QStringList& removed) {
    // Made here and not in the constructor, because create wraps its connection before the entries
    // table exists, and preparing put and del would fail.
    if (!saving_) saving_ = std::make_unique<SaveStatements>(db_);
    SaveStatements& st = *saving_;
    // Counts 41 to 42, and 2147483647 (0x7fffffff) to 0 + 1 = 1, which stays within the signed 32
    // bits of user_version.
    const int next = (keptInt(db_, st.saves) % 0x7fffffff) + 1;
    // Takes the write lock at once, so a busy file fails here, before a row is touched. It stands
    // outside the try, as there is no transaction to roll back yet.
    runKept(db_, st.begin);
    try {
        for (const QString& key : removed) {
            st.del.text(1, key);
            runKept(db_, st.del);
        }
        for (const Entry& e : set) {
            st.put.text(1, e.key);
            st.put.integer(2, e.pos);
            st.put.blob(3, docdb::codec::encodeValue(e.value));
            runKept(db_, st.put);
        }
        exec(db_, ("PRAGMA user_version=" + std::to_string(next)).c_str());
        runKept(db_, st.commit);
    } catch (...) {
        // Its own result is ignored: SQLite may have rolled back already, and the first error is
        // the one to pass on.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void StoreFile::copyTo(const QString& path) const {
    const QString tmp = path + QStringLiteral(".new");
    removeLeftover(tmp);
    if (!docdb::owner_only::prepareDatabaseFile(tmp))
        throw std::runtime_error("local store: cannot create " + tmp.toStdString());
    {
        // Copies what this connection sees, including saves still in the log, along with the
        // application id and user_version, so the copy passes openExisting and its counter equals
        // this file's.
        Stmt vacuum(db_, "VACUUM INTO ?1");
        vacuum.text(1, tmp);
        if (vacuum.step() != SQLITE_DONE) {
            removeLeftover(tmp);
            fail(db_, "copy");
        }
    }
    try {
        // Only a copy that reads back whole replaces the backup.
        openExisting(tmp, true)->readAll();
    } catch (const std::exception& e) {
        removeLeftover(tmp);
        throw std::runtime_error(std::string("local store: copy unreadable: ") + e.what());
    }
    moveIntoPlace(tmp, path);
}

int savesOf(const QString& path) {
    try {
        return StoreFile::openExisting(path, true)->saves();
    } catch (const std::exception&) {
        // Differs from the counters save writes, which start at 1, so a missing or damaged file
        // counts as out of date.
        return -1;
    }
}

QString setAside(const QString& path, const QString& tag, const QDateTime& now) {
    if (!QFileInfo::exists(path)) return QString();
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QLatin1Char('.') + tag + QLatin1Char('-') + stamp;
    // A second file set aside within the same second gets "-2", the next "-3", so an earlier one
    // is not overwritten.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QLatin1Char('.') + tag + QLatin1Char('-') + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target)) return QString();
    // The log may hold saves not yet in the main file, so it has to travel along; left behind, it
    // would lie beside a new file at path.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side)) QFile::rename(side, target + QLatin1String(suffix));
    }
    return target;
}

}  // namespace platform::kvfile
