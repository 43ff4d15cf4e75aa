/*
 * Keeps accounts, their password hashes and the state of their sessions in SQL tables, either in
 * one SQLite file or in a database that several servers share. AccountsFile talks to sqlite3
 * directly through Statement, exec and done, which turn error codes into exceptions;
 * SharedAccounts runs its statements through ServerStateDb. In both, ending sessions raises a
 * generation and notes a time, and a uid without session rows reads as generation 0 with no
 * revocation. openShared can first copy an old file's rows, read by AccountsFile::all, into the
 * shared tables.
 */
#include "platform/auth_account_store.h"

#include "docdb/owner_only_files.h"
#include "platform/server_state_db.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace platform {

namespace {
// Every value is bound, never spliced into the SQL text.
struct Statement {
    sqlite3_stmt* s = nullptr;
    // A throw here skips the destructor, but nothing leaks: sqlite3 leaves the handle null when it
    // cannot prepare the text.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("auth store: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(s); }
    void bind(int i, const QString& v) {
        const QByteArray u = v.toUtf8();
        // SQLITE_TRANSIENT makes sqlite3 copy the bytes at once; the UTF-8 array is gone when bind
        // returns, before the statement runs.
        sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    // Bytes go in as text, not as a blob, in keeping with the TEXT column that holds the hashes.
    void bind(int i, const QByteArray& v) { sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT); }
    void bind(int i, qint64 v) { sqlite3_bind_int64(s, i, v); }
    int step() { return sqlite3_step(s); }
    // The length comes from sqlite3 rather than from a terminating zero. The result is a copy, so
    // it outlasts the next step.
    QString text(int col) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                                 sqlite3_column_bytes(s, col));
    }
};

// For fixed SQL without values. The message is copied before sqlite3_free releases the buffer it
// sits in.
void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown";
        sqlite3_free(err);
        throw std::runtime_error("auth store: " + msg);
    }
}

// Runs a statement that yields no rows; anything but SQLITE_DONE, a returned row included, is an
// error.
void done(Statement& st, sqlite3* db) {
    const int rc = st.step();
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("auth store: ") + sqlite3_errmsg(db));
}

// The store in a single file, over one connection that the object owns: it is closed in the
// destructor, hence no copies. Session state sits in two tables beside the accounts, with rows
// only for uids whose sessions have been ended.
class AccountsFile final : public AuthAccountStore {
public:
    explicit AccountsFile(const QString& file);
    ~AccountsFile() override;
    AccountsFile(const AccountsFile&) = delete;
    AccountsFile& operator=(const AccountsFile&) = delete;

    std::optional<Account> byEmail(const QString& email) const override;
    std::optional<Account> byUid(const QString& uid) const override;
    bool insert(const Account& account, qint64 nowMs) override;
    void setPasswordHash(const QString& uid, const QByteArray& hash, qint64 nowMs) override;
    void remove(const QString& uid) override;
    std::optional<qint64> sessionsRevokedAtMs(const QString& uid) const override;
    qint64 sessionGeneration(const QString& uid) const override;
    qint64 endSessions(const QString& uid, qint64 nowMs) override;

    // Every account with its sessions' state, for the move into the shared tables.
    struct Row {
        Account account;
        // A generation of 0 means the file holds no count for this account.
        qint64 createdAt = 0, updatedAt = 0, generation = 0;
        std::optional<qint64> revokedAt;
    };
    std::vector<Row> all() const;

private:
    std::optional<Account> one(const char* sql, const QString& key) const;
    sqlite3* db_ = nullptr;
};

AccountsFile::AccountsFile(const QString& file) {
    // The password hashes: owner-only from the first byte.
    if (!docdb::owner_only::prepareDatabaseFile(file)) throw std::runtime_error("auth store: cannot create " + file.toStdString());
    if (sqlite3_open(file.toUtf8().constData(), &db_) != SQLITE_OK) {
        // sqlite3 usually gives back a handle even when opening fails, both to ask for the message
        // and to be closed. The message is copied first, and the closing happens here because a
        // constructor that throws gets no destructor call.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("auth store: " + msg);
    }
    // A lock held by another connection is waited for up to two seconds; after that the statement
    // fails and its caller throws.
    sqlite3_busy_timeout(db_, 2000);  // named instances of one process share the file
    // One transaction: a new file's tables cost one commit's syncs, not one commit each; a
    // file that holds them takes no write lock.
    exec(db_, "BEGIN");
    try {
        // insert() relies on the primary key and the unique e-mail to detect a taken account,
        // instead of looking first.
        exec(db_,
             "CREATE TABLE IF NOT EXISTS accounts ("
             " uid TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL,"
             " created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)");
        exec(db_, "CREATE TABLE IF NOT EXISTS session_revocations (uid TEXT PRIMARY KEY, revoked_at INTEGER NOT NULL)");
        exec(db_, "CREATE TABLE IF NOT EXISTS session_generations (uid TEXT PRIMARY KEY, generation INTEGER NOT NULL)");
        exec(db_, "COMMIT");
    } catch (...) {
        // Called directly and its result ignored, so that a failing rollback cannot replace the
        // error being rethrown.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Removed rows must not linger in free pages.
    exec(db_, "PRAGMA secure_delete = ON");
}

AccountsFile::~AccountsFile() { sqlite3_close(db_); }

// Shared by both lookups. The query must select uid, email and password_hash in that order and
// take the key as ?1; both key columns are unique, so a single step is enough.
std::optional<AuthAccountStore::Account> AccountsFile::one(const char* sql, const QString& key) const {
    Statement st(db_, sql);
    st.bind(1, key);
    const int rc = st.step();
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) throw std::runtime_error(std::string("auth store: ") + sqlite3_errmsg(db_));
    return Account{st.text(0), st.text(1), st.text(2).toUtf8()};
}

std::optional<AuthAccountStore::Account> AccountsFile::byEmail(const QString& email) const {
    return one("SELECT uid, email, password_hash FROM accounts WHERE email = ?1", email);
}

std::optional<AuthAccountStore::Account> AccountsFile::byUid(const QString& uid) const {
    return one("SELECT uid, email, password_hash FROM accounts WHERE uid = ?1", uid);
}

bool AccountsFile::insert(const Account& a, qint64 nowMs) {
    // ?4 is used twice: a new account's update time equals its creation time.
    Statement st(db_, "INSERT INTO accounts (uid, email, password_hash, created_at, updated_at)"
                      " VALUES (?1, ?2, ?3, ?4, ?4)");
    st.bind(1, a.uid);
    st.bind(2, a.email);
    st.bind(3, a.passwordHash);
    st.bind(4, nowMs);
    const int rc = st.step();
    // The result code is the same for a taken uid and a taken e-mail: the caller learns that the
    // account was refused, not which of the two clashed.
    if (rc == SQLITE_CONSTRAINT) return false;
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("auth store: ") + sqlite3_errmsg(db_));
    return true;
}

// A uid without an account changes no row and raises no error. Sessions are left as they are;
// ending them is a separate call to endSessions().
void AccountsFile::setPasswordHash(const QString& uid, const QByteArray& hash, qint64 nowMs) {
    Statement st(db_, "UPDATE accounts SET password_hash = ?2, updated_at = ?3 WHERE uid = ?1");
    st.bind(1, uid);
    st.bind(2, hash);
    st.bind(3, nowMs);
    done(st, db_);
}

void AccountsFile::remove(const QString& uid) {
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway through the deletes.
    exec(db_, "BEGIN IMMEDIATE");
    try {
        // The session rows go too: left behind, they would pass their generation and revocation
        // time on to a later account with the same uid.
        for (const char* sql : {"DELETE FROM accounts WHERE uid = ?1", "DELETE FROM session_revocations WHERE uid = ?1",
                                "DELETE FROM session_generations WHERE uid = ?1"}) {
            // Scoped to one turn of the loop, so each statement is finalized before the next and
            // before the COMMIT.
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

std::optional<qint64> AccountsFile::sessionsRevokedAtMs(const QString& uid) const {
    Statement st(db_, "SELECT revoked_at FROM session_revocations WHERE uid = ?1");
    st.bind(1, uid);
    const int rc = st.step();
    // No row means no revocation on record, which differs from a time of 0.
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) throw std::runtime_error(std::string("auth store: ") + sqlite3_errmsg(db_));
    return sqlite3_column_int64(st.s, 0);
}

qint64 AccountsFile::sessionGeneration(const QString& uid) const {
    Statement st(db_, "SELECT generation FROM session_generations WHERE uid = ?1");
    st.bind(1, uid);
    const int rc = st.step();
    // A missing row counts as 0, so the first endSessions(), which stores 1, already differs from
    // it.
    if (rc == SQLITE_DONE) return 0;
    if (rc != SQLITE_ROW) throw std::runtime_error(std::string("auth store: ") + sqlite3_errmsg(db_));
    return sqlite3_column_int64(st.s, 0);
}

qint64 AccountsFile::endSessions(const QString& uid, qint64 nowMs) {
    // One transaction: another process on the file never sees a half-ended session.
    exec(db_, "BEGIN IMMEDIATE");
    try {
        // The first call inserts 1 and later ones add one to the stored value: 0 (no row), 1, 2,
        // 3.
        Statement gen(db_, "INSERT INTO session_generations (uid, generation) VALUES (?1, 1)"
                           " ON CONFLICT(uid) DO UPDATE SET generation = generation + 1");
        gen.bind(1, uid);
        done(gen, db_);
        Statement at(db_, "INSERT INTO session_revocations (uid, revoked_at) VALUES (?1, ?2)"
                          " ON CONFLICT(uid) DO UPDATE SET revoked_at = excluded.revoked_at");
        at.bind(1, uid);
        at.bind(2, nowMs);
        done(at, db_);
        // Read back before the COMMIT, while the write lock is still held, so the number is the
        // one this call produced and not another process's later one.
        const qint64 generation = sessionGeneration(uid);
        exec(db_, "COMMIT");
        return generation;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Left joins keep the accounts that have no session rows: their generation becomes 0 and their
// revocation stays NULL. Session rows without an account are not returned.
std::vector<AccountsFile::Row> AccountsFile::all() const {
    Statement st(db_, "SELECT a.uid, a.email, a.password_hash, a.created_at, a.updated_at,"
                      " COALESCE(g.generation, 0), r.revoked_at FROM accounts a"
                      " LEFT JOIN session_generations g ON g.uid = a.uid LEFT JOIN session_revocations r ON r.uid = a.uid");
    std::vector<Row> out;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        Row row;
        row.account = Account{st.text(0), st.text(1), st.text(2).toUtf8()};
        row.createdAt = sqlite3_column_int64(st.s, 3);
        row.updatedAt = sqlite3_column_int64(st.s, 4);
        row.generation = sqlite3_column_int64(st.s, 5);
        // sqlite3_column_int64 turns NULL into 0, so the type is checked first; otherwise a
        // missing revocation would look like one at time 0.
        if (sqlite3_column_type(st.s, 6) != SQLITE_NULL) row.revokedAt = sqlite3_column_int64(st.s, 6);
        out.push_back(std::move(row));
    }
    // The loop ends on the last row and on an error alike; only the code tells them apart, and a
    // partial list must not pass for a full one.
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("auth store: ") + sqlite3_errmsg(db_));
    return out;
}

// The deployment's accounts, in the shared store's database. A session's generation and its
// revocation time sit in one row, changed in one statement: every server sees both at once.
class SharedAccounts final : public AuthAccountStore {
public:
    explicit SharedAccounts(std::shared_ptr<ServerStateDb> db) : db_(std::move(db)) {}

    std::optional<Account> byEmail(const QString& email) const override {
        return one(QStringLiteral("SELECT uid, email, password_hash FROM server_accounts WHERE email = ?1"), email);
    }
    std::optional<Account> byUid(const QString& uid) const override {
        return one(QStringLiteral("SELECT uid, email, password_hash FROM server_accounts WHERE uid = ?1"), uid);
    }
    bool insert(const Account& a, qint64 nowMs) override {
        return db_->with([&](docdb::store::SqlEngine& e) {
            auto st = e.prepare(QStringLiteral("INSERT INTO server_accounts(uid, email, password_hash, created_at, updated_at)"
                                               " VALUES (?1, ?2, ?3, ?4, ?4) ON CONFLICT DO NOTHING"));
            st->bind(1, a.uid);
            st->bind(2, a.email);
            st->bind(3, QString::fromUtf8(a.passwordHash));
            st->bind(4, nowMs);
            st->step();
            // A clash on any unique column inserts nothing, so the count of changed rows is 0 and
            // the answer is false, as with the file store's constraint error.
            return e.changedRows() == 1;
        });
    }
    void setPasswordHash(const QString& uid, const QByteArray& hash, qint64 nowMs) override {
        db_->with([&](docdb::store::SqlEngine& e) {
            auto st = e.prepare(QStringLiteral("UPDATE server_accounts SET password_hash = ?2, updated_at = ?3 WHERE uid = ?1"));
            st->bind(1, uid);
            st->bind(2, QString::fromUtf8(hash));
            st->bind(3, nowMs);
            st->step();
        });
    }
    void remove(const QString& uid) override {
        // Both tables are cleared in one transaction, so an account does not disappear while its
        // session row stays behind.
        db_->inTransaction([&](docdb::store::SqlEngine& e) {
            for (const char* sql : {"DELETE FROM server_accounts WHERE uid = ?1", "DELETE FROM server_sessions WHERE uid = ?1"}) {
                auto st = e.prepare(QString::fromLatin1(sql));
                st->bind(1, uid);
                st->step();
            }
        });
    }
    std::optional<qint64> sessionsRevokedAtMs(const QString& uid) const override {
        return db_->with([&](docdb::store::SqlEngine& e) -> std::optional<qint64> {
            // A row may hold -1, written by importFile() for a generation without a revocation
            // time; the filter makes it read as no revocation.
            auto st = e.prepare(QStringLiteral("SELECT revoked_at FROM server_sessions WHERE uid = ?1 AND revoked_at >= 0"));
            st->bind(1, uid);
            if (!st->step()) return std::nullopt;
            return st->integer(0);
        });
    }
    qint64 sessionGeneration(const QString& uid) const override {
        return db_->with([&](docdb::store::SqlEngine& e) -> qint64 {
            auto st = e.prepare(QStringLiteral("SELECT generation FROM server_sessions WHERE uid = ?1"));
            st->bind(1, uid);
            return st->step() ? st->integer(0) : 0;
        });
    }
    // Answers in one query what the base class puts together from three calls, so generation and
    // time come from the same reading of the row. An unknown account gives nothing; an account
    // without a session row gives generation 0 and no time.
    std::optional<SessionState> sessionState(const QString& uid) const override {
        return db_->with([&](docdb::store::SqlEngine& e) -> std::optional<SessionState> {
            auto st = e.prepare(QStringLiteral("SELECT COALESCE(s.generation, 0), COALESCE(s.revoked_at, -1) FROM server_accounts a"
                                               " LEFT JOIN server_sessions s ON s.uid = a.uid WHERE a.uid = ?1"));
            st->bind(1, uid);
            if (!st->step()) return std::nullopt;
            SessionState out{st->integer(0), std::nullopt};
            // Covers both the -1 from COALESCE for a missing row and a stored -1.
            if (st->integer(1) >= 0) out.revokedAtMs = st->integer(1);
            return out;
        });
    }
    qint64 endSessions(const QString& uid, qint64 nowMs) override {
        return db_->with([&](docdb::store::SqlEngine& e) -> qint64 {
            // The upsert starts at 1 or adds one, and RETURNING hands back the value this very
            // statement wrote, so no second read is needed. The new time replaces the old one even
            // if it is earlier.
            auto st = e.prepare(QStringLiteral("INSERT INTO server_sessions(uid, generation, revoked_at) VALUES (?1, 1, ?2)"
                                               " ON CONFLICT(uid) DO UPDATE SET generation = server_sessions.generation + 1,"
                                               " revoked_at = excluded.revoked_at RETURNING generation"));
            st->bind(1, uid);
            st->bind(2, nowMs);
            if (!st->step()) throw std::runtime_error("auth store: the session's generation was not given back");
            return st->integer(0);
        });
    }

    // The accounts of a server's own file, once; an account the tables hold already wins.
    void importFile(const QString& file, qint64 nowMs) {
        // The file's absence is no error: after a successful import it has been renamed and is not
        // found again.
        if (!QFileInfo::exists(file)) return;
        // The temporary store closes its connection at the end of this statement, before the file
        // is renamed below.
        const std::vector<AccountsFile::Row> rows = AccountsFile(file).all();
        db_->inTransaction([&](docdb::store::SqlEngine& e) {
            // The absolute path is part of the key, so each server file counts as an import of its
            // own. On a false answer no rows are copied, but the file is still moved aside below.
            if (!ServerStateDb::firstImport(e, QStringLiteral("accounts ") + QFileInfo(file).absoluteFilePath(), nowMs)) return;
            auto account = e.prepare(QStringLiteral("INSERT INTO server_accounts(uid, email, password_hash, created_at, updated_at)"
                                                    " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT DO NOTHING"));
            auto sessions = e.prepare(QStringLiteral("INSERT INTO server_sessions(uid, generation, revoked_at) VALUES (?1, ?2, ?3)"
                                                     " ON CONFLICT DO NOTHING"));
            for (const AccountsFile::Row& r : rows) {
                // Both statements are prepared once and reused, so each needs a reset before it
                // takes the next row's values.
                account->reset();
                account->bind(1, r.account.uid);
                account->bind(2, r.account.email);
                account->bind(3, QString::fromUtf8(r.account.passwordHash));
                account->bind(4, r.createdAt);
                account->bind(5, r.updatedAt);
                account->step();
                // Generation 0 without a revocation is what a missing row already means, so none
                // is written.
                if (r.generation == 0 && !r.revokedAt) continue;
                sessions->reset();
                sessions->bind(1, r.account.uid);
                sessions->bind(2, r.generation);
                // An account with generation 3 and no revocation is stored as 3 and -1:
                // sessionGeneration() then gives 3 and sessionsRevokedAtMs() nothing.
                sessions->bind(3, r.revokedAt.value_or(-1));
                sessions->step();
            }
        });
        // Kept aside, not deleted: the operator removes it once the shared tables are trusted.
        const QString aside = file + QStringLiteral(".imported");
        // QFile::rename does not overwrite, so a file left from an earlier import has to go first.
        QFile::remove(aside);
        // The copying is over by now, so a failed rename is only logged and the store still opens.
        if (!QFile::rename(file, aside)) qWarning("auth store: the imported accounts file could not be renamed");
    }

private:
    // Same contract as the file store's lookup: uid, email and password_hash in that order, with
    // the key as ?1.
    std::optional<Account> one(const QString& sql, const QString& key) const {
        return db_->with([&](docdb::store::SqlEngine& e) -> std::optional<Account> {
            auto st = e.prepare(sql);
            st->bind(1, key);
            if (!st->step()) return std::nullopt;
            return Account{st->text(0), st->text(1), st->text(2).toUtf8()};
        });
    }
    std::shared_ptr<ServerStateDb> db_;
};
}  // namespace

// The general version, made of separate reads. The account is looked up first, because generation
// and revocation alone cannot tell an unknown uid from an account whose sessions were never ended.
std::optional<AuthAccountStore::SessionState> AuthAccountStore::sessionState(const QString& uid) const {
    if (!byUid(uid)) return std::nullopt;
    return SessionState{sessionGeneration(uid), sessionsRevokedAtMs(uid)};
}

std::unique_ptr<AuthAccountStore> AuthAccountStore::openFile(const QString& file) { return std::make_unique<AccountsFile>(file); }

std::unique_ptr<AuthAccountStore> AuthAccountStore::openShared(std::shared_ptr<ServerStateDb> db, const QString& oldFile,
                                                               qint64 nowMs) {
    auto store = std::make_unique<SharedAccounts>(std::move(db));
    // Done while the pointer still has the concrete type, as importFile() is not part of the
    // interface, and before the caller gets the store. An empty path means there is no old file to
    // take over.
    if (!oldFile.isEmpty()) store->importFile(oldFile, nowMs);
    return store;
}

}  // namespace platform
