#pragma once

#include "platform/auth_service.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Signs and checks id tokens: base64url(JSON {uid, email, iat, exp}) "." base64url(HMAC-SHA256).
// The key is the deployment setting when given (base64, at least 32 bytes), else a random key
// made once and kept owner-only in the data folder, so that a back end on the same device (or
// given the same setting) can tell who calls it.
class IdTokenSigner {
public:
    static constexpr int lifetimeSeconds = 3600;
    static constexpr int keyBytes = 32;
    static constexpr int clockSkewSeconds = 60;  // an "iat" this far ahead still counts

    explicit IdTokenSigner(QByteArray key);
    // Throws std::runtime_error when the configured key is unusable or the key file can't be made.
    static IdTokenSigner fromSettingsOrFolder(const QString& dataFolder);
    static QString keyFileName() { return QStringLiteral("auth_token.key"); }

    QString sign(const AuthUser& user) const;  // issued now on platform::clock()
    // Throws AuthError "invalid-id-token" (bad signature or claims: a lifetime over one hour,
    // an "iat" in the future) or "id-token-expired".
    AuthUser verify(const QString& token) const;

    // The long-lived token a device of a shared deployment keeps to get id tokens from its
    // server without the password. Signed with a key of its own, so that neither kind passes
    // for the other; its "iat" is the sign-in time.
    static constexpr int refreshLifetimeSeconds = 90 * 24 * 3600;
    QString signRefresh(const AuthUser& user) const;
    // Throws as verify does; issuedAtSecs, when given, gets the sign-in time.
    AuthUser verifyRefresh(const QString& token, qint64* issuedAtSecs = nullptr) const;

private:
    static QString signWith(const QByteArray& key, const AuthUser& user, int lifetime);
    static AuthUser verifyWith(const QByteArray& key, const QString& token, int lifetime, qint64* issuedAtSecs);
    QByteArray key_;
    QByteArray refreshKey_;
};

}  // namespace platform
