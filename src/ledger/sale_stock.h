#pragma once

#include "orders/panier.h"
#include "ledger/stock_write.h"

#include <QList>

namespace StockWrite {

// What a sale takes now: the base units of each grouped line above 0 whose product, as the
// line holds it, tracks stock.
QuantiteMap soldNowFromLines(const QList<Panier>& grouped);

// A sale's stock in the caller's batch: the difference between what the order takes now and
// what it took before, in base units, each product's exit drawn from its lots earliest expiry
// first when the shop and the product track expiry (lines: the cart grouped by product).
QCoro::Task<void> queueSaleStock(docdb::WriteBatch& batch, QString boutiqueId, bool shopTracksExpiry,
                                 QList<Panier> lines, QuantiteMap soldNow, QuantiteMap appliedBefore,
                                 docdb::Database db, WriteGuardService& guard);

}  // namespace StockWrite
