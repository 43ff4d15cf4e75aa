#include "cash/currency_archive_support.h"

#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

// An archive's credit orders come in the rows' order; each row's credit, moved by the payments
// made on the archive, stands over its snapshot's.
TEST(CurrencyArchiveOrders, RowsReadInOrderWithTheRowsCredit) {
    TestWorld world;
    const Map snapshot{{"numero_commande", "A-1"}, {"credit", 900}, {"montant_total", 1000}};
    const Array rows{
        Map{{"commande_id", "c2"}, {"credit", 400}, {"snapshot", snapshot}},
        Map{{"snapshot", Map{{"numero_commande", "A-2"}, {"credit", 50}}}},
        Map{{"commande_id", "damaged"}, {"snapshot", Map{{"numero_commande", Array{"x"}}}}},
        Map{{"commande_id", "no-snapshot"}},
        Value("not a row"),
        Map{{"commande_id", "c1"}, {"credit", 0}, {"snapshot", snapshot}},
    };
    QString asked;
    const auto loader = [&](QString id) -> QCoro::Task<Array> {
        asked = id;
        co_return rows;
    };
    const std::vector<Commande> orders = await(CurrencyArchiveSupport::loadCommandes(loader, "arch-1", world.clock));
    EXPECT_EQ(asked, "arch-1");
    struct Expected {
        QString id, numero;
        qint64 credit;
    };
    const std::vector<Expected> expected = {{"c2", "A-1", 400}, {"", "A-2", 50}, {"c1", "A-1", 0}};
    ASSERT_EQ(orders.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(orders[i].id, expected[i].id) << i;
        EXPECT_EQ(orders[i].numeroCommande, expected[i].numero) << i;
        EXPECT_EQ(orders[i].credit, expected[i].credit) << i;
    }
    EXPECT_TRUE(await(CurrencyArchiveSupport::loadCommandes({}, "arch-1", world.clock)).empty());
}

}  // namespace
