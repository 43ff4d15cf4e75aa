#pragma once

#include "platform/auth_service.h"

#include <memory>

namespace platform {

class HttpClient;

// The sign-in service of a device of a shared deployment: accounts live on the server
// ("auth/..." under its API address). A sign-in keeps the server's refresh token owner-only in
// the data folder, so the session survives a restart and works offline; id tokens are asked
// for with it and renewed shortly before they run out. A refresh token the server no longer
// takes (account deleted or deactivated) ends the session. An unreachable server fails
// "unavailable".
class RemoteAuthService : public AuthService {
    Q_OBJECT
public:
    struct Options {
        QString folder;              // the application's data folder
        QString name = defaultName;  // instance name: each has its own signed-in user
        QString apiBase;             // "…/api/"
        int recentLoginSeconds = 300;
    };
    // http reaches the server; both outlive the service.
    RemoteAuthService(Options options, HttpClient& http, Clock& clock);
    ~RemoteAuthService() override;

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
    // Only the server holds the key: a device cannot check a token.
    QCoro::Task<AuthUser> verifyIdToken(QString token) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace platform
