#pragma once

#include "docdb/value.h"
#include "orders/commande.h"
#include "orders/panier.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

enum class CustomerDisplayOpenResult { opened, alreadyOpen, failed, noSecondScreen, cancelled };
// The translation key of what the cashier is told of an opening; none for a cancelled one.
std::optional<QString> customerDisplayOpenMessage(CustomerDisplayOpenResult result);

// The customer display and the kitchen display, as the selling, order and dashboard screens are
// given them by the application's wiring. What a display does not override is quiet: it shows
// nothing, opens nothing (no second screen) and has no ready tickets.
class DisplayServices {
public:
    virtual ~DisplayServices() = default;
    virtual void publishCart(const Boutique& shop, bool venteEnGros, const QList<Panier>& lines, qint64 reduction,
                             qint64 total);
    virtual void showThankYou(const Boutique& shop, qint64 amount, const QString& numero);
    virtual QCoro::Task<std::optional<CustomerDisplayOpenResult>> openOnLaunch(Boutique shop);
    // Opens the customer display on a second screen when the cashier asks for it.
    virtual QCoro::Task<CustomerDisplayOpenResult> open(Boutique shop);
    // More than one screen is connected: the selling screen offers the display's button.
    virtual bool extraScreen() const;
    // Told after extraScreen changed; the id removes the listener.
    virtual int onExtraScreenChanged(std::function<void()> listener);
    virtual void removeExtraScreenListener(int id);
    virtual void ensureRemoteSync(const Boutique& shop);
    // {"id", "table", "numero", "status_updated_at"} of the tickets made ready after ms.
    virtual std::vector<docdb::Map> readyTicketsSince(qint64 ms);
    virtual void syncFromCommande(const Boutique& shop, const Commande& commande);
    // The kitchen display's shared state as last written ("updatedAt" among its fields); none
    // when there is none to read.
    virtual std::optional<docdb::Map> readState();
    // "done" when every kitchen ticket of the order is done, "preparing" when one is being
    // prepared, else "pending"; none when the order has no kitchen ticket.
    virtual std::optional<QString> statusForCommande(const QString& commandeId);
};
