#pragma once

#include "checkout/checkout_args.h"
#include "orders/commande_brouillon.h"
#include "selling/selling_neighbours.h"
#include "selling/selling_types.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class AfterSaleStep;
class CustomerDisplayFeed;
class Navigator;
class RestaurantSale;
class SellingCart;
class SellingEditedOrder;

// The cart's order button: the sale guard, then the checkout opened through the screen's
// navigator (a restaurant: its table and the restaurant save), the customer thanked, the cart
// read back and the after-sale step. A cart emptied by the sale ends the edited order.
class SellingOrderPress {
public:
    // What the press asks of the window; each has a quiet default.
    struct Views {
        std::function<bool()> isShown = [] { return true; };
        std::function<void(QString title, QString text)> errorToast = [](QString, QString) {};
        std::function<void(QString title, QString text)> bottomNotice = [](QString, QString) {};
        std::function<void()> loadTableFloorPlan = [] {};
        std::function<QCoro::Task<bool>()> shouldSkipHospitalityAssignment;
        std::function<QCoro::Task<RestaurantAssignment>()> selectTable;
        std::function<bool()> isMobile = [] { return false; };
        std::function<void()> closeCartSheet = [] {};
    };

    // changed: told once a sale has changed the cart or the edited order (the screen redraws).
    SellingOrderPress(Boutique shop, std::optional<CommandeBrouillon> draft, Navigator& nav, CheckoutPorts checkout,
                      SellingCart& cart, SellingEditedOrder& edited, const CustomerDisplayFeed& display,
                      const AfterSaleStep& afterSale, RestaurantSale& restaurant, Views views,
                      std::function<void()> changed);
    ~SellingOrderPress();

    QCoro::Task<void> press(bool fromMobile, bool proformat);
    // What the checkout is opened with: the edited order's terms, else the cart's.
    CheckoutArgs checkoutArgs(bool proformat) const;

private:
    bool gone(const std::weak_ptr<bool>& alive) const { return alive.expired() || !*alive.lock() || !views_.isShown(); }

    Boutique shop_;
    std::optional<CommandeBrouillon> draft_;
    Navigator& nav_;
    CheckoutPorts checkout_;
    SellingCart& cart_;
    SellingEditedOrder& edited_;
    const CustomerDisplayFeed& display_;
    const AfterSaleStep& afterSale_;
    RestaurantSale& restaurant_;
    Views views_;
    std::function<void()> changed_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
