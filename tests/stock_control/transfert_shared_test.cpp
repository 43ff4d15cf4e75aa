// A transfer's confirmation as a till of the receiving shop sends it to the shared server, on
// both engines: the two shops' stock, the category and product created and the mark in one
// commit; refused whole to a user who may move stock but not create products, and to another
// enterprise.
#include "../backend/document_api_fixture.h"
#include "app_indexes/application_indexes.h"
#include "session/session_user_source.h"
#include "stock_control/transfert_boutique_service.h"

using namespace docdb;
using namespace docapi;

namespace {

class TransfertSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        seed("boutiques/sa2", Map{{"nom", "Boutique A2"}, {"entreprise", entrepriseOf("A")}});
        product = Map{{"id", "p1"}, {"nom", "Riz"}, {"stock", 10},
                      {"categorie", Map{{"id", "c1"}, {"nom", "Céréales"}, {"boutique", shopA()}}}};
        seed("produits/p1", product);
        seed("transferts_boutiques/t1",
             Map{{"date", "2026-03-05 10:00:00.000"}, {"boutiqueSrc", shopA()}, {"boutiqueDest", Map{{"id", "sa2"}, {"nom", "Boutique A2"}, {"entreprise", entrepriseOf("A")}}},
                 {"lignes", Array{Value(Map{{"id", "p1"}, {"produit", product}, {"quantite", 3}})}}, {"status", "en_attente"}});
        session.setUser(Utilisateur::fromJson(ua.uid, Map{{"nom", "Awa"}, {"entreprise", entrepriseOf("A")}}));
    }
    static Map shopA() { return Map{{"id", "sa"}, {"nom", "Boutique A"}, {"entreprise", entrepriseOf("A")}}; }

    // The batch the till's confirmation makes over what it reads of the store, as it would send it.
    std::vector<Write> confirmationBatch() {
        std::vector<Write> sent;
        const LedgerCommitter capture([&sent](WriteBatch batch, QString) -> QCoro::Task<bool> {
            sent = batch.writes();
            co_return true;
        });
        const StockControlSources sources{Database(db), TestWorld::kv(), world.clock, session, world.guard()};
        const TransfertBoutique t = TransfertBoutique::fromJson("t1", stored("transferts_boutiques/t1"));
        await(TransfertBoutiqueService(sources, capture).confirmer(t));
        return sent;
    }

    Map product;
    FixedSessionUserSource session;
};

}  // namespace

TEST_P(TransfertSharedTest, TheDestinationConfirmsInOneCommitWithTheRightsOfWhatItCreates) {
    const std::vector<Write> batch = confirmationBatch();
    QStringList paths;
    for (const Write& w : batch) paths << w.path.section('/', 0, 0);
    EXPECT_EQ(paths, (QStringList{"categories", "produits", "produits", "transferts_boutiques", "stock_applications"}));

    EXPECT_EQ(commit(batch, tokenB).status, 403);
    // Moving stock between shops is not creating products in one.
    seed("roles/magasinier", Map{{"nom", "Magasinier"}, {"permissions", names({"transfererEntrepot"})}, {"entreprise", entrepriseOf("A")}});
    const platform::AuthUser keeper =
        makeUser("keeper@dorvik.test", "secret-k", "A", Map{{"code", "4444"}, {"role", "Magasinier"}, {"status", true}});
    EXPECT_EQ(commit(batch, tokenFor(keeper)).status, 403);
    EXPECT_EQ(stored("produits/p1").value("stock"), Value(10));
    EXPECT_EQ(stored("transferts_boutiques/t1").value("status"), Value("en_attente"));

    const Answer confirmed = commit(batch, tokenA);
    ASSERT_EQ(confirmed.status, 200) << confirmed.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("produits/p1").value("stock"), Value(7));
    const Write& created = batch[2].path == "produits/p1" ? batch[1] : batch[2];
    EXPECT_EQ(stored(created.path).value("stock"), Value(3));
    EXPECT_EQ(stored(created.path).value("categorie").toMap().value("boutique").toMap().value("id"), Value("sa2"));
    EXPECT_EQ(stored("transferts_boutiques/t1").value("status"), Value("confirme"));
    // A second device that read the transfer pending before the first landed.
    EXPECT_EQ(commit(batch, tokenA).status, 409);
    EXPECT_EQ(stored("produits/p1").value("stock"), Value(7)) << "the stock moved once";
}

// Into a product the receiving shop already has: the server sees the units the lines send arrive
// there, and no more.
TEST_P(TransfertSharedTest, TheDestinationsOwnProductReceivesWhatTheLinesSend) {
    seed("categories/c2", Map{{"nom", "Céréales"}, {"boutique", Map{{"id", "sa2"}}}});
    seed("produits/d1", Map{{"nom", "Riz"}, {"stock", 2}, {"categorie", Map{{"id", "c2"}, {"nom", "Céréales"}, {"boutique", Map{{"id", "sa2"}}}}}});
    std::vector<Write> batch = confirmationBatch();
    QStringList paths;
    for (const Write& w : batch) paths << w.path;
    ASSERT_TRUE(paths.contains("produits/d1")) << paths.join(", ").toStdString();

    // The same batch with the destination's increment swollen is refused whole.
    std::vector<Write> swollen = batch;
    for (Write& w : swollen)
        if (w.path == "produits/d1") w.data.insert("stock", FieldValue::increment(qint64(30)));
    EXPECT_EQ(commit(swollen, tokenA).status, 403);
    EXPECT_EQ(stored("produits/d1").value("stock"), Value(2));

    const Answer confirmed = commit(batch, tokenA);
    ASSERT_EQ(confirmed.status, 200) << confirmed.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("produits/p1").value("stock"), Value(7));
    EXPECT_EQ(stored("produits/d1").value("stock"), Value(5));
}

INSTANTIATE_TEST_SUITE_P(Engines, TransfertSharedTest, ::testing::ValuesIn(testEngines()), engineName);
