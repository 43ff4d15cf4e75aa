#pragma once

#include "orders/panier.h"
#include "selling/selling_neighbours.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// What one shop's selling screen shows on the customer display: the cart as it changes, the
// thank-you of a sale and the display's opening. A display that fails never stops the cart or
// the sale. A copy feeds the same display, so a sale finished after the screen left still
// thanks the customer.
class CustomerDisplayFeed {
public:
    CustomerDisplayFeed(std::shared_ptr<DisplayServices> displays, Boutique shop);

    void publishCart(bool venteEnGros, const QList<Panier>& lines, qint64 reduction, qint64 total) const;
    void thankYou(qint64 amount, const QString& numero) const;
    // None when the display did not try to open (no second screen).
    QCoro::Task<std::optional<CustomerDisplayOpenResult>> openOnLaunch() const;
    // A restaurant's kitchen display follows the shop's orders made on other tills.
    void ensureRemoteSync() const;

private:
    std::shared_ptr<DisplayServices> displays_;
    Boutique shop_;
};
