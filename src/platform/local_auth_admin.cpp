/*
 * Looks up, creates, changes and deletes accounts without signing anyone in, over one
 * AuthAccountStore chosen in the constructor. Password checks, creation and password changes come
 * in two forms that share their helpers: one hashes on the calling thread, the other on the pool.
 * The pooled forms validate first, await the hash, then consult the store again, since accounts
 * may change meanwhile. Setting a password ends in revokeSessions(), which moves the account's
 * generation; isCurrent() then refuses tokens of earlier ones.
 */
#include "platform/local_auth_admin.h"

#include "clock/clock.h"
#include "docdb/owner_only_files.h"
#include "platform/auth_account_store.h"
#include "platform/local_auth_service.h"
#include "platform/password_hash.h"
#include "platform/sodium_init.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFuture>
#include <QPromise>

#include <sodium.h>

#include <type_traits>

namespace platform {

namespace {
std::optional<QString> validEmail(const QString& email) {
    try {
        return normalizedEmail(email);
    } catch (const AuthError&) {
        return std::nullopt;
    }
}

// The work on one of the pool's threads; its result comes back through the future, which the
// awaiting coroutine watches from its own thread. work must not throw.
template <typename F>
QFuture<std::invoke_result_t<F>> onPool(QThreadPool& pool, F work) {
    using R = std::invoke_result_t<F>;
    // Shared, because a QPromise can only be moved, while the pointer keeps the task's closure
    // copyable.
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    pool.start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

// Empty when hashing ran out of memory.
QByteArray hashOrEmpty(const QString& password, quint64 ops, size_t mem) {
    try {
        return hashPassword(password, ops, mem);
    } catch (const AuthError&) {
        // The failure must not leave the pool's thread as an exception, so it travels as an empty
        // array, which requireHash() turns back into an AuthError in the awaiting coroutine. A
        // finished hash is never empty.
        return {};
    }
}
QByteArray requireHash(QByteArray hash) {
    if (hash.isEmpty()) throw AuthError(AuthCode::Internal, QStringLiteral("out of memory while hashing"));
    return hash;
}
}  // namespace

LocalAuthAdmin::LocalAuthAdmin(Options options, Clock& clock) : options_(std::move(options)), clock_(clock) {
    ensureSodium();
    // An empty folder gives an empty path; joining it to the file name would point into the
    // working directory.
    const QString file = options_.folder.isEmpty() ? QString() : QDir(options_.folder).filePath(LocalAuthService::accountsFileName());
    if (options_.shared) {
        store_ = AuthAccountStore::openShared(options_.shared, file, clock_.nowMs());
    } else {
        // SQLite creates a missing file but not a missing folder, so the folder comes first.
        docdb::owner_only::makeFolder(options_.folder);
        store_ = AuthAccountStore::openFile(file);
    }
    // Zero or a negative hashThreads still gives one thread. With 2, a third hash waits in the
    // queue until one of the others ends.
    hashing_.setMaxThreadCount(std::max(1, options_.hashThreads));
}

LocalAuthAdmin::~LocalAuthAdmin() { hashing_.waitForDone(); }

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

// The parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle after the co_await.
QCoro::Task<AuthUser> LocalAuthAdmin::checkPasswordOffThread(QString email, QString password) const {
    const QString e = normalizedEmail(email);
    if (password.isEmpty()) throw AuthError(AuthCode::InvalidCredential);
    const auto a = store_->byEmail(e);
    if (!a) throw AuthError(AuthCode::UserNotFound);
    const QByteArray hash = a->passwordHash;
    // Named, not temporaries: gcc 12 mishandles those in coroutine bodies.
    QFuture<bool> checking = onPool(hashing_, [hash, password] { return passwordMatches(hash, password); });
    const bool matches = co_await checking;
    if (!matches) throw AuthError(AuthCode::WrongPassword);
    // The password may have changed, or the account gone, while the hash was checked.
    const auto still = store_->byUid(a->uid);
    // Each hash has its own random salt, so even setting the same password again gives a different
    // string and fails this check.
    if (!still || still->passwordHash != hash) throw AuthError(AuthCode::WrongPassword);
    const AuthUser user{a->uid, a->email};
    co_return user;
}

// Turns down bad input before the costly hashing. The e-mail may still be taken afterwards, so
// insertAccount() has the last word.
QString LocalAuthAdmin::checkedEmail(const QString& email, const QString& password) const {
    const QString e = normalizedEmail(email);
    checkPasswordStrength(password);
    if (store_->byEmail(e)) throw AuthError(AuthCode::EmailAlreadyInUse);
    return e;
}

// The store's insert decides between two requests for one e-mail. When it refuses, an account with
// that e-mail means the other request won; otherwise the uid is taken, and a new one is tried with
// the same hash.
AuthUser LocalAuthAdmin::insertAccount(const QString& email, const QByteArray& hash) {
    AuthAccountStore::Account account{newAccountUid(), email, hash};
    while (!store_->insert(account, clock_.nowMs())) {
        if (store_->byEmail(email)) throw AuthError(AuthCode::EmailAlreadyInUse);
        account.uid = newAccountUid();
    }
    return AuthUser{account.uid, account.email};
}

AuthUser LocalAuthAdmin::createAccount(const QString& email, const QString& password) {
    const QString e = checkedEmail(email, password);
    return insertAccount(e, hashPassword(password, options_.opsLimit, options_.memLimit));
}

// Copies the costs, so that the task works without touching this object.
QFuture<QByteArray> LocalAuthAdmin::hashOnPool(const QString& password) {
    const quint64 ops = options_.opsLimit;
    const size_t mem = options_.memLimit;
    return onPool(hashing_, [password, ops, mem] { return hashOrEmpty(password, ops, mem); });
}

QCoro::Task<AuthUser> LocalAuthAdmin::createAccountOffThread(QString email, QString password) {
    const QString e = checkedEmail(email, password);
    QFuture<QByteArray> hashing = hashOnPool(password);
    const QByteArray hash = co_await hashing;
    const AuthUser user = insertAccount(e, requireHash(hash));
    co_return user;
}

// Looks the account up again, as it may have been deleted during hashing. The new hash is stored
// before the sessions end: the other way round, a sign-in with the old password in between would
// get the new generation and survive.
qint64 LocalAuthAdmin::storePassword(const QString& uid, const QByteArray& hash) {
    if (!store_->byUid(uid)) throw AuthError(AuthCode::UserNotFound);
    store_->setPasswordHash(uid, hash, clock_.nowMs());
    return revokeSessions(uid);
}

void LocalAuthAdmin::checkNewPassword(const QString& uid, const QString& password) const {
    checkPasswordStrength(password);
    if (!store_->byUid(uid)) throw AuthError(AuthCode::UserNotFound);
}

qint64 LocalAuthAdmin::setPassword(const QString& uid, const QString& password) {
    checkNewPassword(uid, password);
    return storePassword(uid, hashPassword(password, options_.opsLimit, options_.memLimit));
}

QCoro::Task<qint64> LocalAuthAdmin::setPasswordOffThread(QString uid, QString password) {
    checkNewPassword(uid, password);
    QFuture<QByteArray> hashing = hashOnPool(password);
    const QByteArray hash = co_await hashing;
    const qint64 generation = storePassword(uid, requireHash(hash));
    co_return generation;
}

bool LocalAuthAdmin::deleteByEmail(const QString& email) {
    const auto user = byEmail(email);
    if (!user) return false;
    store_->remove(user->uid);
    emit sessionsEnded(user->uid);
    return true;
}

// The store moves on before the signal, so a slot that calls isCurrent() already sees the old
// tokens refused.
qint64 LocalAuthAdmin::revokeSessions(const QString& uid) {
    const qint64 generation = store_->endSessions(uid, clock_.nowMs());
    emit sessionsEnded(uid);
    return generation;
}

qint64 LocalAuthAdmin::sessionGeneration(const QString& uid) const { return store_->sessionGeneration(uid); }

std::optional<qint64> LocalAuthAdmin::sessionsRevokedAtMs(const QString& uid) const { return store_->sessionsRevokedAtMs(uid); }

bool LocalAuthAdmin::isCurrent(const QString& uid, const IdTokenSigner::Claims& claims) const {
    const auto state = store_->sessionState(uid);
    if (!state) return false;
    // A token without a generation counts as 0, so it fails once the account has reached
    // generation 1.
    if (claims.generation.value_or(0) != state->generation) return false;
    if (claims.generation) return true;
    // Issue times are whole seconds, revocation times milliseconds. With a revocation at 5400, a
    // token issued at second 5 gives 5000 and is refused, while one from second 6 gives 6000 and
    // passes.
    return !state->revokedAtMs || claims.issuedAtSecs * 1000 > *state->revokedAtMs;
}

}  // namespace platform
