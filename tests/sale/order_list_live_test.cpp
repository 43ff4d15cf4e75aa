// A sale the sale core's writer commits joins the order screen's open list without a restart.
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/dates.h"
#include "foundation/query_list_model.h"
#include "foundation/write_guard_service.h"
#include "orders/commande_keys.h"
#include "orders/order_list_filter_state.h"
#include "orders/order_list_service.h"
#include "sale/sale_write.h"
#include "session/session_user_source.h"
#include "support/test_sale_write.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using docdb::Map;

// The writer is never handed the list and the test never reloads it, so the new row has to arrive
// through the database they share.
TEST(OrderListLive, ACommittedSaleJoinsTheOpenList) {
    TestWorld world;
    declareApplicationIndexes(*world.local);
    const Boutique shop = Boutique::fromJson("B1", Map{{"id", "B1"}, {"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
    const Utilisateur cashier = Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa"}});
    const FixedSessionUserSource session(cashier);
    const SaleWrite writer(world.db(), TestWorld::kv(), world.clock, session, world.guard());

    OrderListFilterState filters(shop, world.db(), world.clock);
    OrderListService list(filters, OrderListService::tablePageSize);
    QueryListModel* model = list.model();
    const auto spin = [](const std::function<bool()>& done) { return waitUntil(done, "the live list"); };
    // The list must be seen empty before the sale is committed. Otherwise its first load might
    // already hold the order, and the row would prove nothing about live updates. The wait's
    // result is dropped, so the assertion after it is what stops the test when the wait ends
    // without the status.
    spin([&] { return model->status() == QueryListModel::Status::empty; });
    ASSERT_EQ(model->status(), QueryListModel::Status::empty);

    const SaleDraft d = oneLineSale(shop, world.clock.now());
    SaleWrite::Questions questions;
    const auto saved = await(writer.commit(d, questions));
    ASSERT_TRUE(saved);

    // The sale being committed does not mean the model has its row yet, hence a second wait. The
    // count is asserted before document(0) is read.
    spin([&] { return model->rowCount() == 1; });
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->document(0).id(), saved->orderId);
    EXPECT_EQ(model->status(), QueryListModel::Status::ready);
}

}  // namespace
