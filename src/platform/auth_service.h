#pragma once

#include "errors/error.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class Clock;

// The signed-in account: the id other records are named by, and its sign-in e-mail.
struct AuthUser {
    QString uid;
    QString email;
    friend bool operator==(const AuthUser&, const AuthUser&) = default;
};

// Error codes the sign-in, registration and users pages tell apart.
namespace AuthCode {
inline constexpr const char* UserNotFound = "user-not-found";
inline constexpr const char* WrongPassword = "wrong-password";
inline constexpr const char* InvalidCredential = "invalid-credential";
inline constexpr const char* WeakPassword = "weak-password";
inline constexpr const char* EmailAlreadyInUse = "email-already-in-use";
inline constexpr const char* InvalidEmail = "invalid-email";
inline constexpr const char* RequiresRecentLogin = "requires-recent-login";
inline constexpr const char* NoCurrentUser = "no-current-user";
inline constexpr const char* InvalidIdToken = "invalid-id-token";
inline constexpr const char* IdTokenExpired = "id-token-expired";
inline constexpr const char* SessionRevoked = "session-revoked";
inline constexpr const char* TooManyRequests = "too-many-requests";
inline constexpr const char* Internal = "internal-error";
}  // namespace AuthCode

// An authentication failure; what() is "[auth/code] message".
class AuthError : public dorvik::Error {
public:
    AuthError(QString code, QString message = QString())
        : dorvik::Error(code, keyFor(code), std::move(message), QStringLiteral("auth")) {}
    const QString& message() const { return detail(); }

private:
    // The text a person is shown for the codes the sign-in pages meet.
    static QString keyFor(const QString& code) {
        if (code == QLatin1String(AuthCode::UserNotFound)) return QStringLiteral("error_user_not_found");
        if (code == QLatin1String(AuthCode::WrongPassword)) return QStringLiteral("error_wrong_password");
        if (code == QLatin1String(AuthCode::InvalidCredential)) return QStringLiteral("error_invalid_credentials");
        if (code == QLatin1String(AuthCode::WeakPassword)) return QStringLiteral("error_weak_password");
        if (code == QLatin1String(AuthCode::EmailAlreadyInUse)) return QStringLiteral("error_email_already_in_use");
        if (code == QLatin1String(AuthCode::TooManyRequests)) return QStringLiteral("error_too_many_sign_in_attempts");
        return dorvik::kUnknownErrorKey;
    }
};

// E-mail and password accounts. The embedded service keeps them on the device; a shared
// deployment puts an implementation that asks its server behind the same interface.
// Every task may throw AuthError.
class AuthService : public QObject {
    Q_OBJECT
public:
    static inline const QString defaultName = QStringLiteral("[DEFAULT]");
    static constexpr int passwordMinLength = 6;

    explicit AuthService(Clock& clock) : clock_(clock) {}
    ~AuthService() override = default;
    Clock& clock() const { return clock_; }

    virtual QString name() const = 0;
    // Known at once for the embedded service; a remote one may learn it later.
    virtual bool isStateKnown() const { return true; }
    virtual std::optional<AuthUser> currentUser() const = 0;

    // Both sign the account in on this instance.
    virtual QCoro::Task<AuthUser> signIn(QString email, QString password) = 0;
    virtual QCoro::Task<AuthUser> createAccount(QString email, QString password) = 0;
    virtual QCoro::Task<void> signOut() = 0;
    // Confirms the current user's password; updatePassword and deleteAccount need it shortly
    // before ("requires-recent-login").
    virtual QCoro::Task<void> reauthenticate(QString password) = 0;
    virtual QCoro::Task<void> updatePassword(QString newPassword) = 0;
    virtual QCoro::Task<void> deleteAccount() = 0;

    // A signed, expiring token naming the current user, for calls to a back end.
    virtual QCoro::Task<QString> idToken() = 0;
    virtual QCoro::Task<AuthUser> verifyIdToken(QString token) = 0;

    // The first authentication state, as the boot waits for it: at once when known, else the
    // next change, else (after timeoutMs on the service's clock) whatever is current.
    QCoro::Task<std::optional<AuthUser>> firstAuthState(int timeoutMs);

signals:
    // The current user changed (signed in, signed out, account deleted).
    void authStateChanged();

private:
    Clock& clock_;
};

// Lower-cased and trimmed, as accounts are matched; invalid-email when it is no address.
QString normalizedEmail(const QString& email);

}  // namespace platform
