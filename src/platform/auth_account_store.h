#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace platform {

class ServerStateDb;

// The accounts table of the embedded authentication service. A file of its own rather than a
// collection of the document database: password hashes must never travel with business
// documents (listeners, queries, a shared deployment's sync), and accounts exist before any
// enterprise data is opened. Servers of a shared deployment keep them in the shared store's
// database instead (ServerStateDb), which every server of the deployment reads.
class AuthAccountStore {
public:
    struct Account {
        QString uid;
        QString email;
        QByteArray passwordHash;  // Argon2id string form
    };

    // Throws std::runtime_error when the file can't be opened or prepared.
    static std::unique_ptr<AuthAccountStore> openFile(const QString& file);
    // The deployment's accounts in db. A server that still has an accounts file of its own
    // (oldFile, as before they were shared) moves its accounts and sessions in once, then
    // renames the file "<file>.imported"; an account the tables hold already stays as it is.
    static std::unique_ptr<AuthAccountStore> openShared(std::shared_ptr<ServerStateDb> db, const QString& oldFile,
                                                        qint64 nowMs);
    virtual ~AuthAccountStore() = default;

    virtual std::optional<Account> byEmail(const QString& email) const = 0;
    virtual std::optional<Account> byUid(const QString& uid) const = 0;
    // False when the e-mail (or uid) is taken.
    virtual bool insert(const Account& account, qint64 nowMs) = 0;
    virtual void setPasswordHash(const QString& uid, const QByteArray& hash, qint64 nowMs) = 0;
    virtual void remove(const QString& uid) = 0;
    // When the back end last ended the user's sessions (table "session_revocations"), in ms on
    // the back end's clock. Kept for the sign-in sessions of this device, which hold no token.
    virtual std::optional<qint64> sessionsRevokedAtMs(const QString& uid) const = 0;
    // Tokens carry the generation they were issued in (table "session_generations"); an
    // account never ended has generation 0.
    virtual qint64 sessionGeneration(const QString& uid) const = 0;
    // Ends every session: the next generation, and the revocation time; returns the generation.
    virtual qint64 endSessions(const QString& uid, qint64 nowMs) = 0;
    // The two above of an account, absent when no account has that uid: what a token's check
    // reads, in one read where the accounts are a database's.
    struct SessionState {
        qint64 generation = 0;
        std::optional<qint64> revokedAtMs;
    };
    virtual std::optional<SessionState> sessionState(const QString& uid) const;
};

}  // namespace platform
