#pragma once

#include <QString>

#include <optional>

struct sqlite3;

namespace platform {

// The accounts table of the embedded authentication service. A file of its own rather than a
// collection of the document database: password hashes must never travel with business
// documents (listeners, queries, a shared deployment's sync), and accounts exist before any
// enterprise data is opened.
class AuthAccountStore {
public:
    struct Account {
        QString uid;
        QString email;
        QByteArray passwordHash;  // Argon2id string form
    };

    // Throws std::runtime_error when the file can't be opened or prepared.
    explicit AuthAccountStore(const QString& file);
    ~AuthAccountStore();
    AuthAccountStore(const AuthAccountStore&) = delete;
    AuthAccountStore& operator=(const AuthAccountStore&) = delete;

    std::optional<Account> byEmail(const QString& email) const;
    std::optional<Account> byUid(const QString& uid) const;
    // False when the e-mail (or uid) is taken.
    bool insert(const Account& account, qint64 nowMs);
    void setPasswordHash(const QString& uid, const QByteArray& hash, qint64 nowMs);
    void remove(const QString& uid);
    // When the back end last ended the user's sessions (table "session_revocations"), in ms on
    // the back end's clock. Kept for the sign-in sessions of this device, which hold no token.
    std::optional<qint64> sessionsRevokedAtMs(const QString& uid) const;
    // Tokens carry the generation they were issued in (table "session_generations"); an
    // account never ended has generation 0.
    qint64 sessionGeneration(const QString& uid) const;
    // Ends every session: the next generation, and the revocation time; returns the generation.
    qint64 endSessions(const QString& uid, qint64 nowMs);

private:
    std::optional<Account> one(const char* sql, const QString& key) const;
    sqlite3* db_ = nullptr;
};

}  // namespace platform
