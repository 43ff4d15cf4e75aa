// A supplier's kept balance as the tills send it to the back end, on both engines: each batch of
// a delivery, a payment, a reception or a deletion carries the increments that keep the figures
// equal to the full count, and the back end takes an increment only with the document write
// that explains it.
#include "../backend/document_api_fixture.h"
#include "app_indexes/application_indexes.h"
#include "purchase_orders/bon_commande_reception.h"
#include "session/session_user_source.h"
#include "suppliers/bon_commande_data.h"
#include "suppliers/fournisseur_compte_service.h"
#include "suppliers/fournisseur_solde.h"
#include "suppliers/livraison_fournisseur_data.h"

using namespace docdb;
using namespace docapi;

namespace {

namespace T = FournisseurSoldeTenu;

// The first test repeats one loop: a writer builds its batch, capture() keeps it in sent, send()
// commits it as the till's user, and the figures are then compared. Each batch has to be sent
// before the next writer runs, because a new capture replaces the old one and the next step reads
// what the last one stored.
class SupplierBalanceSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        // The supplier starts with kept figures at zero although a validated order of 50000
        // exists: an order counts towards the balance once it is received.
        seed("fournisseurs/f1", supplier(true));
        seed("bons_commande/bc1",
             Map{{"numero", "BC000001"}, {"date", Value(QDateTime(QDate(2026, 3, 5), QTime(10, 0)))}, {"date_only", 20260305},
                 {"statut", "valide"}, {"lignes", Array{}}, {"fournisseur", sow()}, {"boutique", shopOf("sa")},
                 {"utilisateur", Map{{"id", ua.uid}}}, {"total", 50000}, {"paiements", Array{}}, {"montant_paye", 0},
                 {"montant_restant", 50000}});
        session.setUser(Utilisateur::fromJson(ua.uid, Map{{"nom", "Awa"}, {"entreprise", entrepriseOf("A")}}));
    }

    static Map sow() { return Map{{"id", "f1"}, {"nom", "Sow Import"}, {"boutique", shopOf("sa")}}; }
    // With kept false the balance fields are left out altogether, which is the state of a supplier
    // awaiting its first count.
    static Map supplier(bool kept) {
        Map m{{"nom", "Sow Import"}, {"boutique", shopOf("sa")}};
        if (kept)
            for (const auto& [k, v] : T::counted(FournisseurSolde{})) m.insert(k, v);
        return m;
    }
    // An unpaid delivery: the remainder equals the total, so 20000 must raise both what was billed
    // and what is owed by 20000.
    Map delivery(qint64 total) const {
        return Map{{"numero", "LF000009"}, {"date", Value(QDateTime(QDate(2026, 3, 6), QTime(9, 0)))}, {"date_only", 20260306},
                   {"lignes", Array{}}, {"fournisseur", sow()}, {"boutique", shopOf("sa")}, {"utilisateur", Map{{"id", ua.uid}}},
                   {"total", total}, {"paiements", Array{}}, {"montant_paye", 0}, {"montant_restant", total}, {"recus", Array{}},
                   {"stock_applied", false}, {"supprime", false}};
    }

    SupplierSources sources() { return SupplierSources{Database(db), TestWorld::kv(), world.clock, session, world.guard()}; }
    // What a writer sends, captured instead of committed.
    LedgerCommitter capture() {
        // Answers true so that the writer carries on as after a successful commit, though nothing
        // is stored yet. The lambda holds this fixture, so the committer must not outlive it.
        return LedgerCommitter([this](WriteBatch batch, QString) -> QCoro::Task<bool> {
            sent = batch.writes();
            co_return true;
        });
    }
    // The captured batch through the document API, as the till's user.
    void send(const std::string& what) {
        // An empty batch is a failure, since a writer that sent nothing would otherwise pass
        // unnoticed. Clearing it after the commit keeps a later step from sending the same writes
        // again.
        ASSERT_FALSE(sent.empty()) << what;
        const Answer a = commit(sent, tokenA);
        ASSERT_EQ(a.status, 200) << what << ": " << a.body.value("message").toString().toStdString();
        sent.clear();
    }
    // Reads the figures held in the supplier's own document, where counted() works them out
    // through the account service; comparing the two is the point of the first test.
    std::optional<FournisseurSolde> kept(const QString& id = "f1") { return T::read(stored("fournisseurs/" + id)); }
    FournisseurSolde counted() { return await(FournisseurCompteService(sources()).calculerSolde("sa", "f1")); }

    FixedSessionUserSource session;
    std::vector<Write> sent;
};

}  // namespace

TEST_P(SupplierBalanceSharedTest, EachBatchKeepsTheFiguresOfTheFullCount) {
    LivraisonFournisseurData livraisons(sources(), capture());
    BonCommandeData bons(sources(), capture());
    Boutique shop;
    shop.id = "sa";
    shop.entreprise = entrepriseOf("A");

    await(livraisons.create(Map{{"fournisseur", sow()}, {"boutique", shopOf("sa")}, {"lignes", Array{}}, {"total", 80000}}));
    QString deliveryPath;
    // The writer chooses the delivery's id itself, so it is recovered from the path of the
    // captured write.
    for (const Write& w : sent)
        if (w.path.startsWith("livraisons_fournisseur/")) deliveryPath = w.path;
    send("a delivery");
    // In order: billed, paid, still owed, then the counts for deliveries and for orders. The
    // validated order is not in them yet.
    EXPECT_EQ(kept(), (FournisseurSolde{80000, 0, 80000, 1, 0}));
    EXPECT_EQ(kept(), counted());
    const QString deliveryId = deliveryPath.section('/', 1);

    await(livraisons.ajouterPaiement(LivraisonFournisseur::fromJson(deliveryId, stored(deliveryPath)),
                                     NouveauPaiement{.montant = 30000, .methode = "Espèces"}));
    send("a payment on it");
    // The payment moves 30000 from owed to paid, 80000 - 30000 = 50000, and the delivery stays
    // counted because it is not settled.
    EXPECT_EQ(kept(), (FournisseurSolde{80000, 30000, 50000, 1, 0}));

    ReceptionRequest r;
    r.order = BonCommande::fromJson("bc1", stored("bons_commande/bc1"));
    r.shop = shop;
    const PurchaseOrderSources orderSources{Database(db), TestWorld::kv(), world.clock, session, world.guard(), nullptr};
    // No expense is requested, so this batch concerns the order, its mark and the supplier's
    // figures.
    await(BonCommandeReception(orderSources, capture()).receive(r));
    send("the order received");
    // The reception adds the order's 50000 to both billed, 80000 + 50000, and owed, 50000 + 50000,
    // and the order count goes to 1.
    EXPECT_EQ(kept(), (FournisseurSolde{130000, 30000, 100000, 1, 1}));
    EXPECT_EQ(kept(), counted());

    await(bons.ajouterPaiement(BonCommande::fromJson("bc1", stored("bons_commande/bc1")), NouveauPaiement{.montant = 50000, .methode = "Espèces"}));
    send("the order paid");
    // Paid in full, the order leaves the count of orders while its amount stays in the billed
    // total.
    EXPECT_EQ(kept(), (FournisseurSolde{130000, 80000, 50000, 1, 0}));

    await(livraisons.supprimer(LivraisonFournisseur::fromJson(deliveryId, stored(deliveryPath))));
    send("the delivery deleted");
    // Deleting the delivery takes back its payment as well: billed 130000 - 80000, paid 80000 -
    // 30000, owed 50000 - 50000.
    EXPECT_EQ(kept(), (FournisseurSolde{50000, 50000, 0, 0, 0}));
    EXPECT_EQ(kept(), counted());
}

TEST_P(SupplierBalanceSharedTest, AnIncrementWithoutItsMovementOrAMovementWithoutItsIncrementIsRefused) {
    const FournisseurSolde before = *kept();
    // Would lower the debt by 1000 with no payment in the batch to account for it.
    const Write bare{Write::Kind::Update, "fournisseurs/f1", T::increments(FournisseurSolde{0, 0, -1000, 0, 0}), {}};
    EXPECT_EQ(commit({bare}, tokenA).status, 403) << "a bare increment";

    const Write lone{Write::Kind::Set, "livraisons_fournisseur/l1", delivery(20000), {}};
    EXPECT_EQ(commit({lone}, tokenA).status, 403) << "a delivery that leaves its supplier's figures behind";
    // One figure is off, 2000 owed instead of 20000, while billed and the count match the
    // delivery.
    const Write wrong{Write::Kind::Update, "fournisseurs/f1", T::increments(FournisseurSolde{20000, 0, 2000, 1, 0}), {}};
    EXPECT_EQ(commit({lone, wrong}, tokenA).status, 403) << "figures moved by another amount than the delivery's";
    // A refused batch leaves neither half behind: the figures are unchanged and the delivery has
    // no data.
    EXPECT_EQ(kept(), before);
    EXPECT_TRUE(await(Database(db).doc("livraisons_fournisseur/l1").get()).data().isEmpty());

    // The same delivery write as before is accepted once the increments match it, so the refusals
    // above came from the figures.
    const Write right{Write::Kind::Update, "fournisseurs/f1", T::increments(FournisseurSolde{20000, 0, 20000, 1, 0}), {}};
    const Answer together = commit({lone, right}, tokenA);
    EXPECT_EQ(together.status, 200) << together.body.value("message").toString().toStdString();
    EXPECT_EQ(kept(), (FournisseurSolde{20000, 0, 20000, 1, 0}));

    // A supplier stored before its balance was kept: its first count goes in alone, once.
    seed("fournisseurs/f2", supplier(false));
    // Sets absolute figures instead of increments, since f2 has nothing yet to add to.
    const Write first{Write::Kind::Update, "fournisseurs/f2", T::counted(FournisseurSolde{7000, 0, 7000, 1, 0}), {}};
    EXPECT_EQ(commit({first}, tokenA).status, 200);
    const Write again{Write::Kind::Update, "fournisseurs/f2", T::counted(FournisseurSolde{1, 0, 1, 1, 0}), {}};
    EXPECT_EQ(commit({again}, tokenA).status, 403) << "a second count of kept figures";
    const Write unmarked{Write::Kind::Update, "fournisseurs/f2", Map{{T::tenu, false}}, {}};
    EXPECT_EQ(commit({unmarked}, tokenA).status, 403) << "the mark taken off";
    // Still the first count: the two refused writes changed neither the figures nor the mark.
    EXPECT_EQ(kept("f2"), (FournisseurSolde{7000, 0, 7000, 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Engines, SupplierBalanceSharedTest, ::testing::ValuesIn(testEngines()), engineName);
