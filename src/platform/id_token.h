#pragma once

#include "platform/auth_service.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Clock;
class DeploymentSettings;
class ServerStateDb;

// Signs and checks id tokens: base64url(JSON {uid, email, iat, exp, gen}) "." base64url(HMAC-SHA256).
// "gen" is the account's session generation when the token was issued; tokens of earlier
// builds have none.
// The key is the deployment setting when given (base64, at least 32 bytes), else a random key
// made once and kept owner-only in the data folder, so that a back end on the same device (or
// given the same setting) can tell who calls it. The servers of a shared deployment without
// that setting share a key set in the shared store's database instead (shared()): the newest
// key signs, and the keys it replaced still verify until every token they signed has expired.
class IdTokenSigner {
public:
    static constexpr int lifetimeSeconds = 3600;
    static constexpr int keyBytes = 32;
    static constexpr int clockSkewSeconds = 60;  // an "iat" this far ahead still counts

    // Tokens are issued and checked at the time of clock, which outlives the signer.
    IdTokenSigner(QByteArray key, Clock& clock);
    // Throws std::runtime_error when the configured key is unusable or the key file can't be made.
    static IdTokenSigner fromSettingsOrFolder(const DeploymentSettings& settings, const QString& dataFolder,
                                              Clock& clock);
    static QString keyFileName() { return QStringLiteral("auth_token.key"); }
    // The deployment's key set in db (the setting, when given, wins as above). A key signs for
    // keyRotationDays, then a new one is made by whichever server needs it first. A key file
    // left in dataFolder (as before keys were shared) joins the set once, then is deleted:
    // what it signed keeps verifying. Each server reads the set again every reloadSeconds, and
    // at once (at most each second) for a token none of its keys signed.
    static constexpr int keyRotationDays = 30;
    static constexpr int reloadSeconds = 60;
    static IdTokenSigner shared(const DeploymentSettings& settings, std::shared_ptr<ServerStateDb> db,
                                const QString& dataFolder, Clock& clock);

    // What a checked token says besides its user.
    struct Claims {
        qint64 issuedAtSecs = 0;
        std::optional<qint64> generation;  // absent in tokens of earlier builds
    };

    QString sign(const AuthUser& user, qint64 generation = 0) const;  // issued now
    // Throws AuthError "invalid-id-token" (bad signature or claims: a lifetime over one hour,
    // an "iat" in the future, a "gen" that is no whole number from 0) or "id-token-expired".
    AuthUser verify(const QString& token, Claims* claims = nullptr) const;

    // The long-lived token a device of a shared deployment keeps to get id tokens from its
    // server without the password. Signed with a key of its own, so that neither kind passes
    // for the other; its "iat" is the sign-in time.
    static constexpr int refreshLifetimeSeconds = 90 * 24 * 3600;
    QString signRefresh(const AuthUser& user, qint64 generation = 0) const;
    // Throws as verify does; claims.issuedAtSecs is the sign-in time.
    AuthUser verifyRefresh(const QString& token, Claims* claims = nullptr) const;

private:
    // One key of the set: its id tokens' and its refresh tokens' MAC keys.
    struct Keys {
        QByteArray id, refresh;
    };
    static Keys keysOf(QByteArray key);
    struct KeySet;
    std::vector<Keys> keys(bool missed) const;  // newest first
    QString signWith(bool refresh, const AuthUser& user, int lifetime, qint64 generation) const;
    AuthUser verifyWith(bool refresh, const QString& token, int lifetime, Claims* claims) const;
    Clock* clock_;
    std::shared_ptr<KeySet> set_;
};

}  // namespace platform
