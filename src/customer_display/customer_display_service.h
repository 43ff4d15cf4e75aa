#pragma once

#include "customer_display/customer_display_session.h"
#include "customer_display/customer_display_snapshot.h"
#include "orders/panier.h"
#include "platform/dorvik_shared_storage.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

class CustomerDisplayLive;
class CustomerDisplaySettings;
namespace platform {
class Clock;
class KeyValueStore;
class Timer;
}  // namespace platform

// Turns what happens at the till into what the customer display shows: the cart as it changes,
// the thank-you of a sale and, once its time is up, the idle view. Each snapshot is applied to
// this process's live state (which writes the live file) at once, then mirrored to the shop's
// remote display session. The entry points return at once and never fail: nothing here may
// delay or fail a sale.
class CustomerDisplayService {
public:
    CustomerDisplayService(platform::DorvikSharedStorage storage, std::shared_ptr<CustomerDisplayLive> live,
                           platform::KeyValueStore& store, platform::Clock& clock,
                           std::shared_ptr<CustomerDisplaySession> session);
    ~CustomerDisplayService();

    void publishCart(const Boutique& shop, bool wholesale, const QList<Panier>& lines, qint64 remise, qint64 total);
    // Completes once the local and remote updates are done; fails as they fail.
    QCoro::Task<void> syncCart(Boutique shop, bool wholesale, QList<Panier> lines, qint64 remise, qint64 total);
    void showThankYou(const Boutique& shop, qint64 montantTotal, const QString& numeroCommande);
    // Forced: it ends a thank-you.
    void showIdle(const Boutique& shop);
    // A display opened before the first sale gets the shop's name, logo and welcome message.
    void ensureWelcome(const Boutique& shop);

    // The price the customer sees for one unit: the wholesale price when the line reaches it (the
    // switch, or the product's threshold), else the sale price. Throws RecordError when the
    // product map has no text "id".
    static qint64 unitPrice(const docdb::Map& produit, qint64 quantite, bool wholesale);
    static CustomerDisplayLine displayLine(const Panier& line, bool wholesale);

    const std::shared_ptr<CustomerDisplayLive>& live() const { return live_; }
    const platform::DorvikSharedStorage& storage() const { return storage_; }

private:
    CustomerDisplaySnapshot snapshot(const Boutique& shop, const QString& mode, const CustomerDisplaySettings& settings) const;
    QString locale() const;
    QCoro::Task<void> showIdleAsync(Boutique shop, bool force);
    static QCoro::Task<void> writeRemote(std::shared_ptr<CustomerDisplaySession> session, Boutique shop,
                                         docdb::Map state);

    platform::DorvikSharedStorage storage_;
    std::shared_ptr<CustomerDisplayLive> live_;
    platform::KeyValueStore& store_;
    platform::Clock& clock_;
    std::shared_ptr<CustomerDisplaySession> session_;
    std::unique_ptr<platform::Timer> backToIdle_;
};
