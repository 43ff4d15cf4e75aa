#include "platform/auth_account_store.h"

#include "docdb/owner_only_files.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace platform {

namespace {
// Every value is bound, never spliced into the SQL text.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("auth store: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(s); }
    void bind(int i, const QString& v) {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, const QByteArray& v) { sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT); }
    void bind(int i, qint64 v) { sqlite3_bind_int64(s, i, v); }
    int step() { return sqlite3_step(s); }
    QString text(int col) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                                 sqlite3_column_bytes(s, col));
    }
};

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown";
        sqlite3_free(err);
        throw std::runtime_error("auth store: " + msg);
    }
}

void done(Statement& st, sqlite3* db) {
    const int rc = st.step();
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("auth store: ") + sqlite3_errmsg(db));
}
}  // namespace

AuthAccountStore::AuthAccountStore(const QString& file) {
    // The password hashes: owner-only from the first byte.
    if (!docdb::owner_only::prepareDatabaseFile(file)) throw std::runtime_error("auth store: cannot create " + file.toStdString());
    if (sqlite3_open(file.toUtf8().constData(), &db_) != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("auth store: " + msg);
    }
    sqlite3_busy_timeout(db_, 2000);  // named instances of one process share the file
    // One transaction: a new file's tables cost one commit's syncs, not one commit each; a
    // file that holds them takes no write lock.
    exec(db_, "BEGIN");
    try {
        exec(db_,
             "CREATE TABLE IF NOT EXISTS accounts ("
             " uid TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL,"
             " created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)");
        exec(db_, "CREATE TABLE IF NOT EXISTS session_revocations (uid TEXT PRIMARY KEY, revoked_at INTEGER NOT NULL)");
        exec(db_, "CREATE TABLE IF NOT EXISTS session_generations (uid TEXT PRIMARY KEY, generation INTEGER NOT NULL)");
        exec(db_, "COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Removed rows must not linger in free pages.
    exec(db_, "PRAGMA secure_delete = ON");
}

AuthAccountStore::~AuthAccountStore() { sqlite3_close(db_); }

std::optional<AuthAccountStore::Account> AuthAccountStore::one(const char* sql, const QString& key) const {
    Statement st(db_, sql);
    st.bind(1, key);
    const int rc = st.step();
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) throw std::runtime_error(std::string("auth store: ") + sqlite3_errmsg(db_));
    return Account{st.text(0), st.text(1), st.text(2).toUtf8()};
}

std::optional<AuthAccountStore::Account> AuthAccountStore::byEmail(const QString& email) const {
    return one("SELECT uid, email, password_hash FROM accounts WHERE email = ?1", email);
}

std::optional<AuthAccountStore::Account> AuthAccountStore::byUid(const QString& uid) const {
    return one("SELECT uid, email, password_hash FROM accounts WHERE uid = ?1", uid);
}

bool AuthAccountStore::insert(const Account& a, qint64 nowMs) {
    Statement st(db_, "INSERT INTO accounts (uid, email, password_hash, created_at, updated_at)"
                      " VALUES (?1, ?2, ?3, ?4, ?4)");
    st.bind(1, a.uid);
    st.bind(2, a.email);
    st.bind(3, a.passwordHash);
    st.bind(4, nowMs);
    const int rc = st.step();
    if (rc == SQLITE_CONSTRAINT) return false;
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("auth store: ") + sqlite3_errmsg(db_));
    return true;
}

void AuthAccountStore::setPasswordHash(const QString& uid, const QByteArray& hash, qint64 nowMs) {
    Statement st(db_, "UPDATE accounts SET password_hash = ?2, updated_at = ?3 WHERE uid = ?1");
    st.bind(1, uid);
    st.bind(2, hash);
    st.bind(3, nowMs);
    done(st, db_);
}

void AuthAccountStore::remove(const QString& uid) {
    exec(db_, "BEGIN IMMEDIATE");
    try {
        for (const char* sql : {"DELETE FROM accounts WHERE uid = ?1", "DELETE FROM session_revocations WHERE uid = ?1",
                                "DELETE FROM session_generations WHERE uid = ?1"}) {
            Statement st(db_, sql);
            st.bind(1, uid);
            done(st, db_);
        }
        exec(db_, "COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::optional<qint64> AuthAccountStore::sessionsRevokedAtMs(const QString& uid) const {
    Statement st(db_, "SELECT revoked_at FROM session_revocations WHERE uid = ?1");
    st.bind(1, uid);
    const int rc = st.step();
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) throw std::runtime_error(std::string("auth store: ") + sqlite3_errmsg(db_));
    return sqlite3_column_int64(st.s, 0);
}

qint64 AuthAccountStore::sessionGeneration(const QString& uid) const {
    Statement st(db_, "SELECT generation FROM session_generations WHERE uid = ?1");
    st.bind(1, uid);
    const int rc = st.step();
    if (rc == SQLITE_DONE) return 0;
    if (rc != SQLITE_ROW) throw std::runtime_error(std::string("auth store: ") + sqlite3_errmsg(db_));
    return sqlite3_column_int64(st.s, 0);
}

qint64 AuthAccountStore::endSessions(const QString& uid, qint64 nowMs) {
    // One transaction: another process on the file never sees a half-ended session.
    exec(db_, "BEGIN IMMEDIATE");
    try {
        Statement gen(db_, "INSERT INTO session_generations (uid, generation) VALUES (?1, 1)"
                           " ON CONFLICT(uid) DO UPDATE SET generation = generation + 1");
        gen.bind(1, uid);
        done(gen, db_);
        Statement at(db_, "INSERT INTO session_revocations (uid, revoked_at) VALUES (?1, ?2)"
                          " ON CONFLICT(uid) DO UPDATE SET revoked_at = excluded.revoked_at");
        at.bind(1, uid);
        at.bind(2, nowMs);
        done(at, db_);
        const qint64 generation = sessionGeneration(uid);
        exec(db_, "COMMIT");
        return generation;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace platform
