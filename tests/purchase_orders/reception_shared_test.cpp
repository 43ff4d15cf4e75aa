// A purchase order's reception as its till sends it to the shared server, on both engines: the
// order, the stock, the expense and the mark in one batch; the same batch again is refused by
// the mark; another enterprise's till is refused.
#include "../backend/document_api_fixture.h"
#include "app_indexes/application_indexes.h"
#include "purchase_orders/bon_commande_reception.h"
#include "session/session_user_source.h"

using namespace docdb;
using namespace docapi;

namespace {

class ReceptionSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        seed("produits/p1", Map{{"nom", "Riz"}, {"stock", 10}, {"categorie", Map{{"boutique", shopOf("sa")}}}});
        seed("bons_commande/bc1",
             Map{{"numero", "BC000001"}, {"date", Value(QDateTime(QDate(2026, 3, 5), QTime(10, 0)))}, {"date_only", 20260305},
                 {"statut", "valide"},
                 {"lignes", Array{Value(Map{{"produit", Map{{"id", "p1"}, {"nom", "Riz"}}}, {"quantite", 5}, {"prix_unitaire", 10000},
                                            {"total", 50000}})}},
                 {"fournisseur", Map{{"id", "f1"}, {"nom", "Sow Import"}, {"boutique", shopOf("sa")}}}, {"boutique", shopOf("sa")},
                 {"utilisateur", Map{{"id", ua.uid}}}, {"total", 50000}, {"paiements", Array{}}, {"montant_paye", 0},
                 {"montant_restant", 50000}});
        seed("type_mouvement_cash/t1", Map{{"nom", "Transport"}, {"boutique", shopOf("sa")}});
        session.setUser(Utilisateur::fromJson(ua.uid, Map{{"nom", "Awa"}, {"entreprise", entrepriseOf("A")}}));
    }

    // The batch the till's reception makes, over what it reads of the store, as it would send it.
    std::vector<Write> receptionBatch() {
        std::vector<Write> sent;
        const LedgerCommitter capture([&sent](WriteBatch batch, QString) -> QCoro::Task<bool> {
            sent = batch.writes();
            co_return true;
        });
        const PurchaseOrderSources sources{Database(db), TestWorld::kv(), world.clock, session, world.guard(), nullptr};
        Boutique shop;
        shop.id = "sa";
        shop.entreprise = entrepriseOf("A");
        ReceptionRequest r;
        r.order = BonCommande::fromJson("bc1", stored("bons_commande/bc1"));
        r.shop = shop;
        r.depense = ReceptionDepense{"Banque", TypeMouvementCash::fromJson("t1", stored("type_mouvement_cash/t1"))};
        await(BonCommandeReception(sources, capture).receive(r));
        return sent;
    }

    FixedSessionUserSource session;
};

}  // namespace

TEST_P(ReceptionSharedTest, ATillOfTheShopReceivesOnceInOneBatchAndAnotherEnterpriseNever) {
    const std::vector<Write> batch = receptionBatch();
    QStringList paths;
    for (const Write& w : batch) paths << w.path;
    EXPECT_EQ(paths, (QStringList{"produits/p1", "bons_commande/bc1", "stock_applications/bon_commande_bc1", "depenses/bc_bc1"}));

    EXPECT_EQ(commit(batch, tokenB).status, 403);
    EXPECT_EQ(stored("produits/p1").value("stock"), Value(10));
    EXPECT_FALSE(await(Database(db).doc("depenses/bc_bc1").get()).exists());

    const Answer received = commit(batch, tokenA);
    ASSERT_EQ(received.status, 200) << received.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("produits/p1").value("stock"), Value(15));
    EXPECT_EQ(stored("bons_commande/bc1").value("statut"), Value("recu"));
    EXPECT_EQ(stored("depenses/bc_bc1").value("montant"), Value(50000));
    EXPECT_TRUE(await(Database(db).doc("stock_applications/bon_commande_bc1").get()).exists());

    // The same reception again (a second device that read the order before the first landed).
    EXPECT_EQ(commit(batch, tokenA).status, 409);
    EXPECT_EQ(stored("produits/p1").value("stock"), Value(15)) << "the stock went in once";
}

INSTANTIATE_TEST_SUITE_P(Engines, ReceptionSharedTest, ::testing::ValuesIn(testEngines()), engineName);
