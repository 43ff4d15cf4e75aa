#pragma once

#include "platform/auth_service.h"
#include "platform/id_token.h"

#include <memory>

namespace platform {

// The embedded authentication service: accounts in a small SQLite file of their own in the
// data folder, passwords kept only as Argon2id hashes, the signed-in user of each named
// instance in its own session file so that it survives a restart. A session that began before
// the back end revoked the user's sessions is over: it is not restored and gives no token.
class LocalAuthService : public AuthService {
    Q_OBJECT
public:
    struct Options {
        QString folder;                  // the application's data folder
        QString name = defaultName;      // instance name: each has its own signed-in user
        quint64 opsLimit = 0;            // Argon2id cost; 0: libsodium's interactive level
        size_t memLimit = 0;
        int recentLoginSeconds = 300;    // how long a sign-in counts as recent
        // Who signs id tokens: the holder of the key. Null: the embedded issuer below.
        std::shared_ptr<const IdTokenSigner> tokens;
    };

    // The issuer of the back end that runs in this process, set by whoever starts it; the
    // service itself never reads the signing key. Null: no token can be had or checked.
    static void setEmbeddedIssuer(std::shared_ptr<const IdTokenSigner> issuer);

    LocalAuthService(Options options, Clock& clock);
    ~LocalAuthService() override;

    static QString accountsFileName() { return QStringLiteral("auth_accounts.sqlite"); }
    QString sessionFilePath() const;

    QString name() const override;
    std::optional<AuthUser> currentUser() const override;

    QCoro::Task<AuthUser> signIn(QString email, QString password) override;
    QCoro::Task<AuthUser> createAccount(QString email, QString password) override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<void> reauthenticate(QString password) override;
    QCoro::Task<void> updatePassword(QString newPassword) override;
    QCoro::Task<void> deleteAccount() override;
    QCoro::Task<QString> idToken() override;
    QCoro::Task<AuthUser> verifyIdToken(QString token) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A new account's id: 28 letters and digits.
QString newAccountUid();
// Throws AuthError(WeakPassword) for a password shorter than the minimum.
void checkPasswordStrength(const QString& password);

}  // namespace platform
