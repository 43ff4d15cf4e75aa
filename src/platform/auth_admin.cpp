/*
 * Administers password accounts straight on the accounts file, signing nobody in. Account rows go
 * through store_, while revocation times go through a second SQLite connection, db_, opened on the
 * same file. E-mails pass through normalizedEmail before a lookup or insert, and deleteByEmail
 * relies on byEmail to find the uid. revokeSessions writes a time in milliseconds, which
 * sessionsRevokedAtMs reads back and isRevoked compares with a token's issue time in seconds.
 */
#include "platform/auth_admin.h"

#include "clock/clock.h"
#include "docdb/owner_only_files.h"
#include "platform/auth_account_store.h"
#include "platform/local_auth_service.h"
#include "platform/password_hash.h"
#include "platform/sodium_init.h"

#include <QDir>

#include <sodium.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace platform {

namespace {
// 28 letters and digits, like the accounts the authentication service makes itself.
QString newUid() {
    // The array also holds the closing NUL, so the bound below is 62 and not sizeof:
    // randombytes_uniform(62) yields 0 to 61, evenly spread.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    for (int i = 0; i < 28; ++i) id.append(QLatin1Char(alphabet[randombytes_uniform(62)]));
    return id;
}

void checkStrength(const QString& password) {
    // Counts code points, not UTF-16 units: three emoji of two units each make 3, under the
    // minimum of 6, though QString::size() would say 6.
    if (password.toUcs4().size() < AuthService::passwordMinLength) throw AuthError(AuthCode::WeakPassword);
}

std::optional<QString> validEmail(const QString& email) {
    try {
        return normalizedEmail(email);
    } catch (const AuthError&) {
        return std::nullopt;
    }
}

[[noreturn]] void fail(sqlite3* db) { throw std::runtime_error(std::string("auth admin: ") + sqlite3_errmsg(db)); }

// Values are bound, never spliced into the SQL text.
struct Stmt {
    sqlite3* db;
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* d, const char* sql) : db(d) {
        // A failed prepare leaves s null, and the destructor doesn't run after a throw here, so no
        // statement leaks.
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) fail(db);
    }
    ~Stmt() { sqlite3_finalize(s); }
    void bind(int i, const QString& v) {
        const QByteArray u = v.toUtf8();
        // u dies at the end of this call, so SQLITE_TRANSIENT has SQLite copy the text. Parameter
        // numbers start at 1.
        sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, qint64 v) { sqlite3_bind_int64(s, i, v); }
};
}  // namespace

LocalAuthAdmin::LocalAuthAdmin(Options options) : options_(std::move(options)) {
    ensureSodium();
    docdb::owner_only::makeFolder(options_.folder);
    const QString file = QDir(options_.folder).filePath(LocalAuthService::accountsFileName());
    store_ = std::make_unique<AuthAccountStore>(file);
    if (sqlite3_open(file.toUtf8().constData(), &db_) != SQLITE_OK) {
        // A failed open may still hand out a handle. Its message is copied before the close, and
        // the close happens here because a throwing constructor never reaches the destructor.
        const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("auth admin: " + msg);
    }
    sqlite3_busy_timeout(db_, 2000);
    if (sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS session_revocations (uid TEXT PRIMARY KEY,"
                          " revoked_at INTEGER NOT NULL)", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db_);
}

LocalAuthAdmin::~LocalAuthAdmin() { sqlite3_close(db_); }

std::optional<AuthUser> LocalAuthAdmin::byEmail(const QString& email) const {
    const auto e = validEmail(email);
    if (!e) return std::nullopt;
    const auto a = store_->byEmail(*e);
    if (!a) return std::nullopt;
    return AuthUser{a->uid, a->email};
}

std::optional<AuthUser> LocalAuthAdmin::byUid(const QString& uid) const {
    const auto a = store_->byUid(uid);
    if (!a) return std::nullopt;
    return AuthUser{a->uid, a->email};
}

AuthUser LocalAuthAdmin::checkPassword(const QString& email, const QString& password) const {
    const QString e = normalizedEmail(email);
    if (password.isEmpty()) throw AuthError(AuthCode::InvalidCredential);
    const auto a = store_->byEmail(e);
    if (!a) throw AuthError(AuthCode::UserNotFound);
    if (!passwordMatches(a->passwordHash, password)) throw AuthError(AuthCode::WrongPassword);
    return AuthUser{a->uid, a->email};
}

AuthUser LocalAuthAdmin::createAccount(const QString& email, const QString& password) {
    const QString e = normalizedEmail(email);
    checkStrength(password);
    if (store_->byEmail(e)) throw AuthError(AuthCode::EmailAlreadyInUse);
    AuthAccountStore::Account account{newUid(), e, hashPassword(password, options_.opsLimit, options_.memLimit)};
    // insert refuses a taken e-mail and a taken uid alike. If the e-mail now exists, it was
    // registered since the check above; otherwise the uid collided, and only that is drawn again
    // while the hash is kept.
    while (!store_->insert(account, clock().nowMs())) {
        if (store_->byEmail(e)) throw AuthError(AuthCode::EmailAlreadyInUse);
        account.uid = newUid();
    }
    return AuthUser{account.uid, account.email};
}

void LocalAuthAdmin::setPassword(const QString& uid, const QString& password) {
    checkStrength(password);
    if (!store_->byUid(uid)) throw AuthError(AuthCode::UserNotFound);
    store_->setPasswordHash(uid, hashPassword(password, options_.opsLimit, options_.memLimit), clock().nowMs());
}

bool LocalAuthAdmin::deleteByEmail(const QString& email) {
    const auto user = byEmail(email);
    if (!user) return false;
    store_->remove(user->uid);
    Stmt st(db_, "DELETE FROM session_revocations WHERE uid = ?1");
    st.bind(1, user->uid);
    // Deleting no row also ends in SQLITE_DONE, so a user who was never revoked is no error.
    if (sqlite3_step(st.s) != SQLITE_DONE) fail(db_);
    return true;
}

void LocalAuthAdmin::revokeSessions(const QString& uid) {
    Stmt st(db_, "INSERT INTO session_revocations (uid, revoked_at) VALUES (?1, ?2)"
                 " ON CONFLICT(uid) DO UPDATE SET revoked_at = excluded.revoked_at");
    st.bind(1, uid);
    st.bind(2, clock().nowMs());
    if (sqlite3_step(st.s) != SQLITE_DONE) fail(db_);
}

std::optional<qint64> LocalAuthAdmin::sessionsRevokedAtMs(const QString& uid) const {
    Stmt st(db_, "SELECT revoked_at FROM session_revocations WHERE uid = ?1");
    st.bind(1, uid);
    const int rc = sqlite3_step(st.s);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail(db_);
    return sqlite3_column_int64(st.s, 0);
}

bool LocalAuthAdmin::isRevoked(const QString& uid, qint64 issuedAtSecs) const {
    const auto at = sessionsRevokedAtMs(uid);
    // With a revocation at 1000500 ms, an issue time of 1000 s gives 1000000 and is revoked, even
    // for a token made later in that same second; 1001 s gives 1001000 and stands. No revocation
    // row means false.
    return at && issuedAtSecs * 1000 <= *at;
}

}  // namespace platform
