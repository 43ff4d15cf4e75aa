// A shop's delivery people and its delivery offers on the shared server: its enterprise's
// tills read and write them, another enterprise's neither, on both engines.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

class LivraisonSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
    }
    // The shop is held as a plain boutique_id string here, not as a nested boutique map like the
    // real-estate documents.
    static Map livreur(const QString& shop) {
        return Map{{"nom", "Moussa"}, {"telephone", "+224620000000"}, {"boutique_id", shop}, {"actif", true}};
    }
    static Map offre(const QString& shop) {
        return Map{{"commande_id", "o1"}, {"boutique_id", shop}, {"livreur_id", "l1"}, {"statut", "pending"}};
    }
    Answer put(const QString& path, const Map& data, const QString& token) {
        return commit({Write{Write::Kind::Set, path, data, {}}}, token);
    }
};

}  // namespace

TEST_P(LivraisonSharedTest, DeliveryPeopleAndOffersAreTheirShopsEnterprises) {
    // Each collection is paired with its builder. The pair type is spelled out so that both
    // function addresses become the same pointer type in one list.
    for (const auto& [collection, doc] : {std::pair<QString, Map (*)(const QString&)>{"boutique_livreurs", &livreur},
                                          std::pair<QString, Map (*)(const QString&)>{"livraison_offres", &offre}}) {
        SCOPED_TRACE(collection.toStdString());
        const Answer mine = put(collection + "/a1", doc("sa"), tokenA);
        // A failed first write ends the test here, since the reads and refusals below need a1 to
        // exist.
        ASSERT_EQ(mine.status, 200) << mine.body.value("message").toString().toStdString();
        EXPECT_EQ(get(collection + "/a1", tokenA).status, 200);
        EXPECT_EQ(get(collection + "/a1", tokenB).status, 403);
        EXPECT_EQ(merge(collection + "/a1", Map{{"statut", "expired"}}, tokenB).status, 403);
        EXPECT_EQ(put(collection + "/b1", doc("sa"), tokenB).status, 403);
        // The refused creation must leave no trace: nothing readable under b1 names a shop.
        EXPECT_FALSE(stored(collection + "/b1").contains("boutique_id"));
        // The same user succeeds with shop sb, so the refusals above come from the shop named and
        // not from a missing right.
        EXPECT_EQ(put(collection + "/b2", doc("sb"), tokenB).status, 200);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LivraisonSharedTest, ::testing::ValuesIn(testEngines()), engineName);
