#pragma once

#include "docdb/database.h"
#include "ledger/ledger_batch.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>

#include <optional>

class WriteGuardService;

// An open restaurant order takes no stock until it is paid. The payment that settles it, at the
// till or on the order list, in one payment or the last of several, takes its whole stock, once:
// an order whose stock marks say it already took some is never applied again.
namespace SettlementStock {

// before: the order as the database holds it; after: the same with this payment applied.
bool settlesUntakenOrder(const docdb::Map& before, const docdb::Map& after);

// When the payment settles such an order: its stock, lots first-expiring-first, queued into
// batch, and the fields the order's patch gets ("affecter_stock", the stock marks); else none.
// shop: the paying screen's, unless the order belongs to another shop.
QCoro::Task<std::optional<docdb::Map>> queue(LedgerBatch& ledger, docdb::Map before, docdb::Map after, Boutique shop,
                                             docdb::Database db, WriteGuardService& guard);

}  // namespace SettlementStock
