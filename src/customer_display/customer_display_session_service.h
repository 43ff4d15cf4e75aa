#pragma once

#include "customer_display/customer_display_session.h"
#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class HttpClient;
class KeyValueStore;
}  // namespace platform

// The shop's remote display session and pairing code in the database: made once per shop and
// device, kept in the local store so that a shop's code outlives restarts, renewed for 30 days
// at every publication, and given every published state. A remote display pairs with the code
// through the back end, which alone reads these documents for it; a manager ends the paired
// displays, or replaces the code, through the back end too.
class CustomerDisplaySessionService : public CustomerDisplaySession {
public:
    // The back end's calls that end paired displays, made as the signed-in user.
    struct Backend {
        platform::HttpClient& http;
        std::function<QCoro::Task<QString>()> idToken;
    };

    CustomerDisplaySessionService(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& store, platform::Clock& clock,
                                  const SessionUserSource& user, Backend backend);

    // Fails with "boutique.id manquant" for a shop without id, and before any key is stored when
    // a session must be made and nobody is signed in.
    QCoro::Task<QString> ensureSession(Boutique shop) override;
    QCoro::Task<void> writeState(docdb::Map state) override;
    // The shop's code (default: the shop of the current session); none when it has none yet.
    QCoro::Task<std::optional<QString>> currentPairingCode(std::optional<QString> shopId = std::nullopt);

    // Ends every display paired with the shop's code; the code stays and pairs again.
    QCoro::Task<void> disconnectRemoteDisplays(Boutique shop);
    // Ends the paired displays and the code itself: the next publication draws a new code and
    // makes a new session. Both fail as the back end's call fails (ApiHttpFailure).
    QCoro::Task<void> renewPairingCode(Boutique shop);

    // Six digits, 100000 to 999999, from the secure random source.
    static QString newPairingCode();
    // The stored form of a code: six digits once surrounding white space is removed.
    static std::optional<QString> validCode(const docdb::Value& stored);

private:
    QString ensureSessionNow(const Boutique& shop);
    QString createSession(const Boutique& shop);
    void repairAndPublish(const Boutique& shop, const QString& code, const QString& sid);
    void publishCodeDoc(const Boutique& shop, const QString& code, const docdb::Timestamp& expires, const QString& sid,
                        const docdb::Map& settings, const docdb::Map& state);
    docdb::Map defaultIdleState(const Boutique& shop) const;
    docdb::Timestamp expiresAt() const;
    QCoro::Task<std::optional<QString>> resolvePairingCode(QString shopId);
    std::optional<QString> readStoredCode(const QString& shopId) const;
    QString storedText(const QString& key) const;
    void hydrateSessionIdFromStorage();
    QCoro::Task<void> revoke(Boutique shop, bool renewCode);
    void forget(const QString& shopId);

    docdb::Database db_;
    WriteGuardService& guard_;
    platform::KeyValueStore& store_;
    platform::Clock& clock_;
    const SessionUserSource& user_;
    Backend backend_;
    QString sessionId_;
};
