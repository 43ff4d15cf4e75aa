#pragma once

#include "docdb/database.h"
#include "orders/customer_credit_info.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class WriteGuardService;

// The credit still owed on a shop's sales, as every credit figure of the customers reads it.
namespace CustomerCredit {

// A shop's sales (not pro-forma) with credit left, of one customer when given.
docdb::Query unpaidOrders(const docdb::Database& db, const QString& shopId,
                          const std::optional<QString>& clientId = std::nullopt);
// Whether an unpaid order still counts: a trashed sale was undone (it keeps its "credit"), and
// an order of a currency-change archive is owed in the old currency, apart.
bool counts(const docdb::Map& order);
// The order's "credit" rounded to the nearest whole number, halves away from zero; absent 0.
// Throws for a value that is no number or does not fit.
qint64 roundedCredit(const docdb::Map& order);
// The orders that count, summed; one that cannot be read stops the sum where it stands
// (ok false).
struct Sum {
    CustomerCreditInfo info;
    bool ok = true;
};
Sum sum(const std::vector<docdb::DocumentSnapshot>& orders);
// One customer's summary through the offline-safe read; any failure gives {0, 0}.
QCoro::Task<CustomerCreditInfo> read(docdb::Database db, WriteGuardService& guard, QString shopId, QString clientId);

}  // namespace CustomerCredit
