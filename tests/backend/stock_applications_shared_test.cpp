// A document's once-only stock mark on the shared server, on both engines: a till of the shop
// creates it once, a second creation is refused, no device changes or removes it, and another
// enterprise neither writes nor reads it.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

class StockApplicationsSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
    }
    static Write mark(const QString& id, const QString& shop) {
        return Write{Write::Kind::Create, "stock_applications/" + id,
                     Map{{"document", "bons_commande/bc1"}, {"boutique_id", shop},
                         {"applied_at", Value(FieldValue::serverTimestamp())}},
                     {}};
    }
};

}  // namespace

TEST_P(StockApplicationsSharedTest, AMarkIsCreatedOnceByItsShopsTillAndNeverChanged) {
    const Answer first = commit({mark("bon_commande_bc1", "sa")}, tokenA);
    ASSERT_EQ(first.status, 200) << first.body.value("message").toString().toStdString();
    EXPECT_TRUE(stored("stock_applications/bon_commande_bc1").value("applied_at").isTimestamp());
    EXPECT_EQ(get("stock_applications/bon_commande_bc1", tokenA).status, 200);

    const Answer again = commit({mark("bon_commande_bc1", "sa")}, tokenA);
    EXPECT_EQ(again.status, 409) << "a second creation is refused whole";
    EXPECT_EQ(merge("stock_applications/bon_commande_bc1", Map{{"document", "bons_commande/bc2"}}, tokenA).status, 403);
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "stock_applications/bon_commande_bc1", {}, {}}}, tokenA).status, 403);
    EXPECT_EQ(stored("stock_applications/bon_commande_bc1").value("document"), Value("bons_commande/bc1"));

    // Another enterprise's till neither marks the shop's documents nor reads their marks.
    EXPECT_EQ(get("stock_applications/bon_commande_bc1", tokenB).status, 403);
    EXPECT_EQ(commit({mark("bon_commande_bc2", "sa")}, tokenB).status, 403);
    EXPECT_FALSE(await(Database(db).doc("stock_applications/bon_commande_bc2").get()).exists());
    EXPECT_EQ(commit({mark("bon_commande_bc3", "sb")}, tokenB).status, 200) << "its own shop's are its own";
}

INSTANTIATE_TEST_SUITE_P(Engines, StockApplicationsSharedTest, ::testing::ValuesIn(testEngines()), engineName);
