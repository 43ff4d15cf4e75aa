#pragma once

#include "docdb/local_client.h"
#include "sale/sale_draft.h"
#include "session/boutique.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Two shops of enterprise "E1", one of 20,000 orders and one of 100,000, each order the
// document the sale core's writer commits for a checkout sale, written without its profit
// figures ("benefice", "marge_caissier") as a till older than them left it: what the
// statistics back-fill has to walk. Made once into a template in the build folder (a few
// minutes) and copied for each measurement, since the back-fill writes into it.
namespace backfill_bench {

constexpr int kSmallOrders = 20000;
constexpr int kLargeOrders = 100000;
// Raise it whenever what the template holds changes.
constexpr int kVersion = 1;

QString shopId(int orders);  // "B20000" or "B100000"
Boutique shopOf(int orders);
// The n-th checkout sale of the shop of that many orders, as the payment page leaves it.
SaleDraft checkoutSale(int n, int orders);

// A copy of the template in a folder of its own, removed with it.
class Copy {
public:
    Copy();
    std::shared_ptr<docdb::LocalClient> open() const;

private:
    QTemporaryDir dir_;
};

}  // namespace backfill_bench
