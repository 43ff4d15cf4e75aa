#pragma once

#include "cash/cash_device.h"
#include "orders/commande.h"
#include "orders/editing_commande_session.h"
#include "orders/panier.h"
#include "sale/sale_write.h"
#include "selling/selling_neighbours.h"
#include "selling/selling_types.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AfterSaleStep;
class CustomerDisplayFeed;
class SellingCart;
class SellingEditedOrder;
namespace platform {
class Clock;
class KeyValueStore;
}

// A restaurant's order from the cart: an open order for its table sent to the kitchen, or a
// paid one through the quick payment modal, each with its stock and cash in one batch of the
// sale writer. An edit of an older open order asks where its cash goes.
class RestaurantSale {
public:
    static inline const QString batchTag = QStringLiteral("venteRestaurant");

    // What the save asks of the window; each has a quiet default.
    struct Views {
        std::function<bool()> isShown = [] { return true; };
        std::function<void(QString title, QString text)> errorToast = [](QString, QString) {};
        std::function<void(QString title, QString text)> successToast = [](QString, QString) {};
        // The batch's commit; none: the sale writer's offline-safe commit.
        SaleWrite::Committer commitBatch;
    };
    // What an edited order already holds, as stored.
    struct Held {
        qint64 paid = 0;
        bool stockApplied = false;
        docdb::Array paiements;
        docdb::Array methodes;
    };
    struct BatchOptions {
        bool moveOrderToToday = false;
        bool postCashOnOrderDate = false;
    };

    // saleWrite: the sale writer over the committer given. The displays are shared: the kitchen
    // is told of a commit that returns after the screen is gone.
    RestaurantSale(Boutique shop, platform::Clock& clock, CashDevice cash,
                   std::function<SaleWrite(SaleWrite::Committer)> saleWrite, CheckoutPorts checkout,
                   std::shared_ptr<PrintingServices> printing, std::shared_ptr<DisplayServices> displays,
                   SellingCart& cart, SellingEditedOrder& edited, const CustomerDisplayFeed& display,
                   const AfterSaleStep& afterSale, Views views);
    ~RestaurantSale();

    // Saves the cart for the table given; reports its own outcome and never throws.
    QCoro::Task<void> save(bool proformat, RestaurantAssignment assignment);
    // An open order of an earlier day: its cash is not today's to take without asking.
    bool isPriorOpenOrder(const Commande& commande) const;

private:
    struct PaidSave {
        SaleDraft order;  // what the cart and the table make of it; the payment is added
        std::optional<Commande> edited;
        qint64 total = 0;
        BatchOptions options;
        docdb::Array paiements;
        docdb::Array methodes;
    };

    // The order the cart and the table make, before its number, day and payment.
    SaleDraft orderOf(const QList<Panier>& lines, const RestaurantAssignment& assignment) const;
    // Throws dorvik::Error with the translated text on refusal; answers the map with its "id".
    QCoro::Task<docdb::Map> commitBatch(bool stockMoves, SaleDraft order, std::optional<Commande> edited, BatchOptions options);
    QCoro::Task<void> finishPaidSave(PaidSave save, std::optional<docdb::Map> entry, QString methode,
                                     std::shared_ptr<std::optional<docdb::Map>> saved);
    QCoro::Task<void> afterOpenOrderSaved(docdb::Map commande);
    QCoro::Task<void> readBackAfterSale(std::weak_ptr<bool> alive, bool publish);
    // After a saved sale: never fail, whether or not the screen is still there. The cart in the
    // local store and the stored edit are emptied.
    static QCoro::Task<void> emptySoldCart(platform::KeyValueStore& store, EditingCommandeSession remembered);
    static QCoro::Task<void> sendOpenOrderToKitchen(std::shared_ptr<PrintingServices> printing,
                                                    std::shared_ptr<DisplayServices> displays, Boutique shop,
                                                    docdb::Map commande, const platform::Clock& clock);
    bool gone(const std::weak_ptr<bool>& alive) const { return alive.expired() || !*alive.lock() || !views_.isShown(); }

    Boutique shop_;
    platform::Clock& clock_;
    CashDevice cash_;
    std::function<SaleWrite(SaleWrite::Committer)> saleWrite_;
    CheckoutPorts checkout_;
    std::shared_ptr<PrintingServices> printing_;
    std::shared_ptr<DisplayServices> displays_;
    SellingCart& cart_;
    SellingEditedOrder& edited_;
    const CustomerDisplayFeed& display_;
    const AfterSaleStep& afterSale_;
    Views views_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
