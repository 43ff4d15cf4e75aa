#pragma once

#include "docdb/local_client.h"
#include "sale/sale_write.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"

#include <memory>
#include <vector>

namespace bench {

// The sale core's writer for a fixture of many orders: its batches are kept and committed a few
// hundred orders at a time, as a year's load would be too slow one commit each; each order is
// the map the writer built. Sold by one cashier, "U001".
class KeptSales {
public:
    explicit KeptSales(std::shared_ptr<docdb::LocalClient> store);

    const Utilisateur& cashier() const { return cashier_; }
    // The order as written; throws when the writer saved none. A trashed one is kept as the
    // trash leaves it ("trashed" true).
    SaleWrite::Saved sell(SaleDraft draft, bool trashed = false);
    // Commits what was kept since the last call.
    void commitKept();

private:
    std::shared_ptr<docdb::LocalClient> store_;
    std::vector<docdb::Write> pending_;
    Utilisateur cashier_;
    FixedSessionUserSource session_;
    SaleWrite writer_;
    SaleWrite::Questions questions_;
};

}  // namespace bench
