#pragma once

#include "platform/auth_service.h"
#include "platform/id_token.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace platform {

class AuthAccountStore;
class ServerStateDb;

// Account administration for the back end, over the embedded service's accounts file (or the
// deployment's shared tables, Options::shared): make an
// account without signing it in, set a password, delete by e-mail, and end a user's sessions.
// Each account has a session generation (table "session_generations" of the same file): a
// token carries the one it was issued in, and ending the sessions moves to the next, so every
// earlier token stops counting at once. The revocation time kept beside it serves the sign-in
// sessions of an embedded device, which hold no token.
class LocalAuthAdmin : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString folder;        // the data folder holding the accounts file
        // A server of a shared deployment: the accounts are the deployment's, in these tables;
        // an accounts file left in folder is moved in once.
        std::shared_ptr<ServerStateDb> shared;
        quint64 opsLimit = 0;  // Argon2id cost; 0: libsodium's interactive level
        size_t memLimit = 0;
        // Argon2id runs on this many worker threads at most: each takes its memory cost.
        int hashThreads = 2;
    };
    // Throws std::runtime_error when the accounts file can't be opened.
    // Sessions end and accounts are made at the time of clock, which outlives the admin.
    LocalAuthAdmin(Options options, Clock& clock);
    ~LocalAuthAdmin() override;
    LocalAuthAdmin(const LocalAuthAdmin&) = delete;
    LocalAuthAdmin& operator=(const LocalAuthAdmin&) = delete;

    // Absent for an unknown e-mail, and for a text that is no address.
    std::optional<AuthUser> byEmail(const QString& email) const;
    std::optional<AuthUser> byUid(const QString& uid) const;
    // The account whose password this is; throws AuthError "invalid-email", "invalid-credential",
    // "user-not-found" or "wrong-password".
    AuthUser checkPassword(const QString& email, const QString& password) const;
    // Throws AuthError "invalid-email", "weak-password" or "email-already-in-use".
    AuthUser createAccount(const QString& email, const QString& password);
    // Ends every earlier session of the account; gives its new generation. Throws AuthError
    // "weak-password" or "user-not-found".
    qint64 setPassword(const QString& uid, const QString& password);
    // The same three with the Argon2id work on a worker thread: a request's thread is not held
    // while it runs, and the task resumes on the thread that awaits it.
    QCoro::Task<AuthUser> checkPasswordOffThread(QString email, QString password) const;
    QCoro::Task<AuthUser> createAccountOffThread(QString email, QString password);
    QCoro::Task<qint64> setPasswordOffThread(QString uid, QString password);
    // False when no account has that e-mail.
    bool deleteByEmail(const QString& email);

    // Ends every session of the account now; gives the new generation.
    qint64 revokeSessions(const QString& uid);
    qint64 sessionGeneration(const QString& uid) const;
    std::optional<qint64> sessionsRevokedAtMs(const QString& uid) const;
    // Whether a token of that uid with those claims still stands for a session: the account is
    // there and in the token's generation. A token without one (an earlier build's) counts as
    // generation 0, and also as revoked when it was issued at or before the revocation time.
    bool isCurrent(const QString& uid, const IdTokenSigner::Claims& claims) const;

signals:
    // Every session of the account ended: a password set, a revocation, the account deleted.
    void sessionsEnded(const QString& uid);

private:
    QString checkedEmail(const QString& email, const QString& password) const;
    void checkNewPassword(const QString& uid, const QString& password) const;
    QFuture<QByteArray> hashOnPool(const QString& password);  // empty on running out of memory
    AuthUser insertAccount(const QString& email, const QByteArray& hash);
    qint64 storePassword(const QString& uid, const QByteArray& hash);

    Options options_;
    Clock& clock_;
    std::unique_ptr<AuthAccountStore> store_;
    mutable QThreadPool hashing_;
};

}  // namespace platform
