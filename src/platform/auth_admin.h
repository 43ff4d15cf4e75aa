#pragma once

#include "platform/auth_service.h"

#include <QString>

#include <memory>
#include <optional>

struct sqlite3;

namespace platform {

class AuthAccountStore;

// Account administration for the back end, over the embedded service's accounts file: make an
// account without signing it in, set a password, delete by e-mail, and revoke a user's
// sessions. A revocation is one time per uid (table "session_revocations" of the same file):
// an id token issued at or before it no longer counts; the back end's token check and the
// app's session check both consult it.
class LocalAuthAdmin {
public:
    struct Options {
        QString folder;        // the data folder holding the accounts file
        quint64 opsLimit = 0;  // Argon2id cost; 0: libsodium's interactive level
        size_t memLimit = 0;
    };
    // Throws std::runtime_error when the accounts file can't be opened.
    explicit LocalAuthAdmin(Options options);
    ~LocalAuthAdmin();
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
    // Throws AuthError "weak-password" or "user-not-found".
    void setPassword(const QString& uid, const QString& password);
    // False when no account has that e-mail.
    bool deleteByEmail(const QString& email);

    void revokeSessions(const QString& uid);  // now, on platform::clock()
    std::optional<qint64> sessionsRevokedAtMs(const QString& uid) const;
    // A token issued at issuedAtSecs (its "iat") for that uid was revoked since.
    bool isRevoked(const QString& uid, qint64 issuedAtSecs) const;

private:
    Options options_;
    std::unique_ptr<AuthAccountStore> store_;
    sqlite3* db_ = nullptr;  // the revocations table
};

}  // namespace platform
