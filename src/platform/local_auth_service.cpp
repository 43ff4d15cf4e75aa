/*
 * Signs a user in against the accounts file and keeps the session of each named instance in a
 * file. The public tasks call plain Impl functions that do the work, hashing included, on the
 * calling thread. become() starts a session and forget() ends it; both write the session file
 * before they signal a change. Operations on the signed-in account first pass
 * requireCurrentAccount(), which reads the account afresh and drops a session revoked elsewhere.
 * Changing the password and deleting the account also need a recent login.
 */
#include "platform/local_auth_service.h"

#include "clock/clock.h"
#include "docdb/owner_only_files.h"
#include "platform/auth_account_store.h"
#include "platform/auth_session_file.h"
#include "platform/id_token.h"
#include "platform/password_hash.h"
#include "platform/sodium_init.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <sodium.h>

namespace platform {

namespace {

// A file name of the instance's own; names from callers never reach the path as typed.
QString sessionFileFor(const QString& folder, const QString& name) {
    return authSessionFile(folder, QStringLiteral("auth_session"), name);
}

// The static inside the function is built on first use, so it doesn't depend on the initialization
// order of other files. The reference lets setEmbeddedIssuer() replace the pointer.
std::shared_ptr<const IdTokenSigner>& embeddedIssuer() {
    static std::shared_ptr<const IdTokenSigner> issuer;
    return issuer;
}
}  // namespace

// Draws each character evenly from the 62 of the alphabet (26 + 26 + 10), which leaves out the
// string's closing null. A clash is very unlikely, yet the callers still retry when an insert is
// refused.
QString newAccountUid() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    id.reserve(28);
    for (int i = 0; i < 28; ++i) id.append(QLatin1Char(alphabet[randombytes_uniform(62)]));
    return id;
}

void checkPasswordStrength(const QString& password) {
    // Counts code points, not UTF-16 units: an emoji outside the basic plane counts once, where
    // QString::size() would give 2.
    if (password.toUcs4().size() < AuthService::passwordMinLength) throw AuthError(AuthCode::WeakPassword);
}

void LocalAuthService::setEmbeddedIssuer(std::shared_ptr<const IdTokenSigner> issuer) {
    embeddedIssuer() = std::move(issuer);
}

// The session's state: current, signedInAtMs and generation belong together and are set together,
// by become() for a new session and by loadSession() for a restored one.
struct LocalAuthService::Impl {
    LocalAuthService* owner = nullptr;
    Options options;
    std::unique_ptr<AuthAccountStore> store;
    std::optional<AuthUser> current;
    qint64 signedInAtMs = 0;  // when the current session began
    std::optional<qint64> generation;  // the account's session generation then; none in older files
    qint64 lastLoginMs = -1;  // recent-login window; not persisted, a restart asks again
    qint64 nowMs() const { return owner->clock().nowMs(); }

    QByteArray hash(const QString& password) const { return hashPassword(password, options.opsLimit, options.memLimit); }
    static bool matches(const QByteArray& storedHash, const QString& password) {
        return passwordMatches(storedHash, password);
    }

    void saveSession() {
        QJsonObject extra{{QStringLiteral("signed_in_at"), signedInAtMs}};
        // Left out when unknown, not written as 0, because loadSession() judges a session without
        // a generation by its start time instead.
        if (generation) extra.insert(QStringLiteral("generation"), *generation);
        writeAuthSession(sessionFileFor(options.folder, options.name), current, extra);
    }
    void loadSession() {
        const QString path = sessionFileFor(options.folder, options.name);
        const auto stored = readAuthSession(path);
        if (!stored) return;
        const QString uid = stored->first.uid;
        // An account deleted meanwhile (through another instance) is no session, nor one whose
        // sessions were revoked since it began (a file from before sign-in times counts as old).
        const qint64 began = qint64(stored->second.value(QStringLiteral("signed_in_at")).toDouble());
        const QJsonValue kept = stored->second.value(QStringLiteral("generation"));
        const std::optional<qint64> gen = kept.isDouble() ? std::optional<qint64>(qint64(kept.toDouble())) : std::nullopt;
        const auto account = store->byUid(uid);
        if (!account || revokedSince(uid, began, gen)) {
            QFile::remove(path);
            return;
        }
        // Only the uid is taken from the file; the e-mail comes from the account. lastLoginMs
        // stays at -1, so a restored session must reauthenticate before a password change or
        // deletion.
        current = AuthUser{account->uid, account->email};
        signedInAtMs = began;
        generation = gen;
    }
    // A session of a known generation ends when the account moves past it; one from an older
    // file when the revocation time is not before its start.
    bool revokedSince(const QString& uid, qint64 beganMs, std::optional<qint64> gen) const {
        // A session begun in generation 3 is over once the account is at 4, whatever the clock
        // says.
        if (gen) return store->sessionGeneration(uid) != *gen;
        const auto at = store->sessionsRevokedAtMs(uid);
        // A tie counts as revoked, since the order within one millisecond is unknown: with a
        // revocation at 5000, a session begun at 5000 is over and one begun at 5001 goes on.
        return at && beganMs <= *at;
    }

    AuthAccountStore::Account requireCurrentAccount() {
        if (!current) throw AuthError(AuthCode::NoCurrentUser);
        auto account = store->byUid(current->uid);
        if (!account) throw AuthError(AuthCode::UserNotFound);
        if (revokedSince(current->uid, signedInAtMs, generation)) {
            // Forgetting before the throw clears the session file and tells listeners, so later
            // calls report NoCurrentUser.
            forget();
            throw AuthError(AuthCode::SessionRevoked);
        }
        return *account;
    }
    AuthUser signIn(const QString& email, const QString& password);
    AuthUser createAccount(const QString& email, const QString& password);
    AuthUser become(const AuthUser& user);
    void forget();
    void reauthenticate(const QString& password);
    void updatePassword(const QString& newPassword);
    void deleteAccount();
    const IdTokenSigner& tokens() const;
    QString idToken();

    void requireRecentLogin() const {
        // With 300 seconds, a login exactly 300000 ms old still passes and one of 300001 ms
        // doesn't. The negative value means no login since the start or the last sign-out.
        if (lastLoginMs < 0 || nowMs() - lastLoginMs > qint64(options.recentLoginSeconds) * 1000)
            throw AuthError(AuthCode::RequiresRecentLogin);
    }
};

LocalAuthService::LocalAuthService(Options options, Clock& clock) : AuthService(clock), d(std::make_unique<Impl>()) {
    ensureSodium();
    d->owner = this;
    d->options = std::move(options);
    docdb::owner_only::makeFolder(d->options.folder);
    d->store = AuthAccountStore::openFile(QDir(d->options.folder).filePath(accountsFileName()));
    // Comes last, because restoring a session needs the options for its path and the open store to
    // check the account.
    d->loadSession();
}

// Defined here, where Impl is complete, as the unique_ptr needs that to delete it.
LocalAuthService::~LocalAuthService() = default;

QString LocalAuthService::sessionFilePath() const { return sessionFileFor(d->options.folder, d->options.name); }
QString LocalAuthService::name() const { return d->options.name; }
std::optional<AuthUser> LocalAuthService::currentUser() const { return d->current; }

// The work is done in plain functions; the tasks only hand back their outcome (gcc 12
// mishandles aggregate temporaries inside coroutine bodies).
AuthUser LocalAuthService::Impl::signIn(const QString& email, const QString& password) {
    const QString e = normalizedEmail(email);
    if (password.isEmpty()) throw AuthError(AuthCode::InvalidCredential);
    auto account = store->byEmail(e);
    if (!account) throw AuthError(AuthCode::UserNotFound);
    if (!matches(account->passwordHash, password)) throw AuthError(AuthCode::WrongPassword);
    return become(AuthUser{account->uid, account->email});
}

AuthUser LocalAuthService::Impl::createAccount(const QString& email, const QString& password) {
    const QString e = normalizedEmail(email);
    checkPasswordStrength(password);
    if (store->byEmail(e)) throw AuthError(AuthCode::EmailAlreadyInUse);
    // The password is hashed once; a retry with another uid reuses the result.
    AuthAccountStore::Account account{newAccountUid(), e, hash(password)};
    // A second instance (or process) may have taken the e-mail between the check and here.
    while (!store->insert(account, nowMs())) {
        if (store->byEmail(e)) throw AuthError(AuthCode::EmailAlreadyInUse);
        account.uid = newAccountUid();
    }
    return become(AuthUser{account.uid, account.email});
}

// Signing in again as the same user renews the login time, start and generation and saves them,
// but emits no signal, as the user hasn't changed.
AuthUser LocalAuthService::Impl::become(const AuthUser& user) {
    const bool changed = current != user;
    current = user;
    lastLoginMs = nowMs();
    signedInAtMs = lastLoginMs;
    generation = store->sessionGeneration(user.uid);
    saveSession();
    if (changed) emit owner->authStateChanged();
    return user;
}

void LocalAuthService::Impl::forget() {
    // With nobody signed in, nothing is written or signalled, so repeated sign-outs stay silent.
    if (!current) return;
    current.reset();
    lastLoginMs = -1;
    saveSession();
    emit owner->authStateChanged();
}

void LocalAuthService::Impl::reauthenticate(const QString& password) {
    const auto account = requireCurrentAccount();
    if (password.isEmpty()) throw AuthError(AuthCode::InvalidCredential);
    if (!matches(account.passwordHash, password)) throw AuthError(AuthCode::WrongPassword);
    // Renews only the recent-login window; the session keeps its start and generation, so a
    // revocation still applies to it.
    lastLoginMs = nowMs();
}

void LocalAuthService::Impl::updatePassword(const QString& newPassword) {
    const auto account = requireCurrentAccount();
    requireRecentLogin();
    // Checked before hashing, so that a weak password costs no Argon2id run.
    checkPasswordStrength(newPassword);
    store->setPasswordHash(account.uid, hash(newPassword), nowMs());
}

void LocalAuthService::Impl::deleteAccount() {
    const auto account = requireCurrentAccount();
    requireRecentLogin();
    // The account goes first: if removing it throws, the user stays signed in.
    store->remove(account.uid);
    forget();
}

// A signer from the options goes before the process-wide one. The latter is looked up at each
// call, so it may be set after the service is made.
const IdTokenSigner& LocalAuthService::Impl::tokens() const {
    const auto& issuer = options.tokens ? options.tokens : embeddedIssuer();
    if (!issuer) throw AuthError(AuthCode::Internal, QStringLiteral("no id token issuer in this deployment"));
    return *issuer;
}

QString LocalAuthService::Impl::idToken() {
    const auto account = requireCurrentAccount();
    // In the account's present generation: a back end on this device takes it.
    return tokens().sign(AuthUser{account.uid, account.email}, store->sessionGeneration(account.uid));
}

// An AuthError from the work is held by the task and thrown again where the task is awaited.
QCoro::Task<AuthUser> LocalAuthService::signIn(QString email, QString password) {
    co_return d->signIn(email, password);
}
QCoro::Task<AuthUser> LocalAuthService::createAccount(QString email, QString password) {
    co_return d->createAccount(email, password);
}
QCoro::Task<void> LocalAuthService::signOut() {
    d->forget();
    co_return;
}
QCoro::Task<void> LocalAuthService::reauthenticate(QString password) {
    d->reauthenticate(password);
    co_return;
}
QCoro::Task<void> LocalAuthService::updatePassword(QString newPassword) {
    d->updatePassword(newPassword);
    co_return;
}
QCoro::Task<void> LocalAuthService::deleteAccount() {
    d->deleteAccount();
    co_return;
}
QCoro::Task<QString> LocalAuthService::idToken() { co_return d->idToken(); }
// Needs no signed-in user: the signer alone judges the token, without a look at the accounts here.
QCoro::Task<AuthUser> LocalAuthService::verifyIdToken(QString token) { co_return d->tokens().verify(token); }

}  // namespace platform
