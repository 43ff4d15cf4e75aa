#pragma once

#include "cash/cash_device.h"
#include "docdb/client.h"
#include "docdb/local_client.h"
#include "orders/panier.h"
#include "sale/sale_write.h"
#include "session/boutique.h"

#include "busy_shop.h"
#include "busy_shop_clock.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

// What the checkout benchmarks share: the carts they measure and a till to sell them on.
namespace checkout_bench {

// Lines as the selling screen stores them: products with two packagings, a third of them with
// wholesale prices, half of them taxed.
QList<Panier> cart(int lines);

// One till: its local store and database file in a temporary folder, a signed-in cashier
// "U1", the shop "B1" (cash management, VAT 18 %), the cart's products stored with ample
// stock, and today's cash session. wrap may put a client between the engine and the process
// database.
// The till over the process's database, local store and clock, as a Till sets them up.
CashDevice processTill();
// The sale writer over the same process services, as the application's wiring builds it.
SaleWrite processSaleWrite(SaleWrite::Committer commit = {});

// Chooses the busy shop's till.
struct InTheBusyShop {};
inline constexpr InTheBusyShop inTheBusyShop{};

struct Till {
    using Wrap = std::function<std::shared_ptr<docdb::Client>(std::shared_ptr<docdb::Client>)>;
    explicit Till(const QList<Panier>& lines, const Wrap& wrap = {});
    // A copy of the busy shop ("B1"), its cashier "U1" signed in on today's session (the day's
    // 5,000 sales in it), the process clock on the shop's last day, and a cart of cartLines of
    // its products (BusyShop::cart).
    Till(InTheBusyShop, int cartLines, const Wrap& wrap = {});
    ~Till();
    Till(const Till&) = delete;
    Till& operator=(const Till&) = delete;

    // The cart back in the cashier's local store, as the selling screen leaves it.
    void storeCart() const;

    // Declared first: the clock outlives everything bound to it, the copy the engine over it.
    std::unique_ptr<BusyShopClockScope> busyClock;
    std::unique_ptr<BusyShop> busy;
    QTemporaryDir dir;
    std::shared_ptr<docdb::LocalClient> engine;
    std::shared_ptr<docdb::Client> client;  // the process database's client
    Boutique shop;
    QList<Panier> lines;
};

}  // namespace checkout_bench
