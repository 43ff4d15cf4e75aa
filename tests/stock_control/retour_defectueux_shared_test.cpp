// Defective returns as a cashier's till sends them to the shared server, on both engines: each
// compensation's order, stock, cash, account and return in one commit for a cashier holding
// only the returns' right; refused whole to another enterprise and to a user without it.
#include "../backend/document_api_fixture.h"
#include "app_indexes/application_indexes.h"
#include "cash/caisse.h"
#include "clock/clock.h"
#include "customers/compte_client_service.h"
#include "foundation/dates.h"
#include "ledger/cash_transaction_ids.h"
#include "sale/sale_write.h"
#include "session/session_user_source.h"
#include "stock_control/retour_defectueux_service.h"

using namespace docdb;
using namespace docapi;

namespace {

// The till's side and the server's side are kept apart: the return service builds a batch that is
// captured instead of sent, then a test posts it with the token of its choice. The same batch can
// thus be tried by several users.
class RetourSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        // Each role holds a single right, so an accepted or refused commit can be put down to that
        // right and not to a broader one.
        seed("roles/sav", Map{{"nom", "SAV"}, {"permissions", names({"creerRetourDefectueux"})}, {"entreprise", entrepriseOf("A")}});
        seed("roles/vente", Map{{"nom", "Vente"}, {"permissions", names({"vendreDesProduits"})}, {"entreprise", entrepriseOf("A")}});
        cashier = makeUser("sav@dorvik.test", "secret-s", "A",
                           Map{{"code", "5555"}, {"role", "SAV"}, {"status", true}, {"boutique", shopOf("sa")}});
        seller = makeUser("vente@dorvik.test", "secret-v", "A",
                          Map{{"code", "6666"}, {"role", "Vente"}, {"status", true}, {"boutique", shopOf("sa")}});
        // The shop is embedded in the product's category and in the order, and the same map later
        // builds the till's local session. One value keeps the three in agreement.
        const Map shop{{"id", "sa"}, {"nom", "Boutique A"}, {"caisse", true}, {"entreprise", entrepriseOf("A")}};
        // The order line's own copy of the product, separate from the stored product seeded next.
        // The tests follow the stored one's stock.
        const Map produit{{"id", "p1"}, {"nom", "Téléphone"}, {"prix_vente", 5000}, {"prix_achat", 3000}, {"suivre_stock", true}, {"stock", 10}};
        seed("produits/p1", Map{{"nom", "Téléphone"}, {"stock", 10}, {"stock_defaut", 0}, {"suivre_stock", true},
                                {"categorie", Map{{"id", "c1"}, {"nom", "Mobiles"}, {"boutique", shop}}}});
        seed("clients/ka", Map{{"nom", "Awa"}, {"boutique", shopOf("sa")}, {"solde_compte", 1000}});
        const QDate today = world.clock.now().date();
        // The session's id is derived from shop, day and cashier. The seeded document and the
        // till's local session both use it, so they name the same session.
        const QString session = Caisse::dailySessionDocId("sa", Dates::dayKey(today), cashier.uid);
        seed("caisses/" + session, Map{{"boutique", shopOf("sa")}, {"utilisateur", Map{{"id", cashier.uid}}}, {"initialAmount", 0},
                                       {"date_only", Dates::dayKey(today)}});
        // Five units at 5000, paid in full, in one line. That leaves room for the three returns of
        // one unit each that a test records in a row.
        seed("commandes/o1", Map{{"numero_commande", "77"},
                                 {"boutique", shop},
                                 {"client", Map{{"id", "ka"}, {"nom", "Awa"}}},
                                 {"caissier", Map{{"id", cashier.uid}, {"nom", "Sav"}}},
                                 {"lignes", Array{Value(Map{{"id", "l1"}, {"produit", produit}, {"quantite", 5},
                                                            {"conditionnement", Map{{"nom", "Unité"}, {"total_unite", 1}, {"prix_vente", 5000}}}})}},
                                 {"paiements", Array{}},
                                 {"montant_total", 25000},
                                 {"montant_payer", 25000},
                                 {"date_commande", Value(world.clock.now())},
                                 {"pro_format", false},
                                 {"trashed", false}});
        session_.setUser(Utilisateur::fromJson(cashier.uid, Map{{"nom", "Sav"}, {"entreprise", entrepriseOf("A")}}));
        till = CashDevice::of(Database(db), TestWorld::kv(), world.clock, session_, world.guard());
        Boutique b = Boutique::fromJson("sa", shop);
        // Opens the session on the till as well. A refund is refused without one, as the service
        // tests show.
        Caisse::updateLocalStorage(*till, session, Dates::dayKey(today), b, 0, std::nullopt);
    }
    void TearDown() override {
        // The local session is kept in the till's storage and has to be cleared before the base
        // class takes its world down. The till is still unset if the set-up stopped early.
        if (till) Caisse::clearLocalSession(*till);
        DocumentApiTest::TearDown();
    }

    // The batch the till's return makes over what it reads of the store, as it would send it.
    std::pair<std::vector<Write>, RetourDefectueux> returnBatch(CompensationRetourDefectueux comp) {
        // Filled by the sender below, which answers true so that the service finishes as if the
        // commit had been accepted. The store stays unchanged until a test commits the batch
        // itself.
        std::vector<Write> sent;
        SaleWrite writer(Database(db), TestWorld::kv(), world.clock, session_, world.guard(),
                         [&sent](WriteBatch batch, QString) -> QCoro::Task<bool> {
                             sent = batch.writes();
                             co_return true;
                         });
        const StockControlSources sources{Database(db), TestWorld::kv(), world.clock, session_, world.guard()};
        const RetourDefectueuxService service(sources, writer, *till, CompteClientService(*till));
        // Read from the store on each call, so a batch builds on the returns already committed.
        // Batches prepared together would all start from the same order and stock.
        const Commande order = Commande::fromJson("o1", stored("commandes/o1"), world.clock);
        const std::vector<RetourLigneDisponible> entries = await(service.lignesDisponibles(order));
        // The order has one product, so the first entry is the only one. One unit is returned each
        // time.
        const RetourDefectueux r = await(service.creer(order, {}, comp, entries.at(0), MotifRetourDefectueux::batterie, 1));
        return {sent, r};
    }
    // The first path segment of each write, in batch order and with repeats, enough to ask whether
    // a collection is touched.
    static QStringList collectionsOf(const std::vector<Write>& batch) {
        QStringList out;
        for (const Write& w : batch) out << w.path.section('/', 0, 0);
        return out;
    }

    // Two users of the same shop who differ by role: the first may record returns, the second may
    // only sell.
    platform::AuthUser cashier, seller;
    FixedSessionUserSource session_;
    // Optional because it can only be built in the set-up, once the database and the signed-in
    // user exist.
    std::optional<CashDevice> till;
};

}  // namespace

TEST_P(RetourSharedTest, ACashierOfTheShopRecordsEachCompensationInOneCommit) {
    using C = CompensationRetourDefectueux;
    // The batch is tried by the two users who must be refused before the cashier sends it. It can
    // succeed afterwards only if those refusals left nothing behind.
    const auto [exchange, e] = returnBatch(C::echange);
    ASSERT_EQ(commit(exchange, tokenB).status, 403) << "another enterprise";
    ASSERT_EQ(commit(exchange, tokenFor(seller)).status, 403) << "a user without the returns' right";
    EXPECT_FALSE(await(Database(db).doc("retours_defectueux/" + e.id).get()).exists());
    // Stock is checked besides the missing return, since a refusal has to hold for the whole batch
    // and not just for the return document.
    EXPECT_EQ(stored("produits/p1").value("stock"), Value(10));
    const Answer exchanged = commit(exchange, tokenFor(cashier));
    ASSERT_EQ(exchanged.status, 200) << exchanged.body.value("message").toString().toStdString();
    // An exchange hands out one sound unit and takes one defective back: stock goes from 10 to 9
    // and the defective stock from 0 to 1.
    EXPECT_EQ(stored("produits/p1").value("stock"), Value(9));
    EXPECT_EQ(stored("produits/p1").value("stock_defaut"), Value(1));
    EXPECT_TRUE(collectionsOf(exchange).contains("retours_defectueux"));

    // Built after the exchange is committed, so it starts from one returned unit. The account goes
    // from 1000 to 6000, and the movement, stored under the return's id, records that same
    // balance.
    const auto [credit, a] = returnBatch(C::avoir);
    const Answer credited = commit(credit, tokenFor(cashier));
    ASSERT_EQ(credited.status, 200) << credited.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("clients/ka").value("solde_compte"), Value(6000));
    EXPECT_EQ(stored("mouvements_compte_client/" + a.id).value("solde_apres"), Value(6000));

    const auto [refund, r] = returnBatch(C::remboursement);
    const Answer refunded = commit(refund, tokenFor(cashier));
    ASSERT_EQ(refunded.status, 200) << refunded.body.value("message").toString().toStdString();
    // A refund has to touch the return, the stock, the order and the cash session together, all in
    // the one commit.
    const QStringList written = collectionsOf(refund);
    for (const char* c : {"retours_defectueux", "stock_applications", "produits", "commandes", "caisses"})
        EXPECT_TRUE(written.contains(c)) << c;
    const Map order = stored("commandes/o1");
    // Only the refund adds to this total. The exchange and the credit note were worth 5000 each as
    // well but paid no cash out.
    EXPECT_EQ(order.value("montant_rembourse_sav"), Value(5000));
    // Summed over the lines, the counters show the three returns, one for each compensation, and
    // the defective stock checked below agrees with them.
    qint64 returned = 0;
    for (const Value& l : order.value("lignes").toArray()) returned += l.toMap().value("quantite_retournee").toInt();
    EXPECT_EQ(returned, 3);
    EXPECT_EQ(stored("produits/p1").value("stock_defaut"), Value(3));

    // The returns are the shop's enterprise's alone, and never changed afterwards.
    EXPECT_EQ(get("retours_defectueux/" + r.id, tokenFor(cashier)).status, 200);
    // The other enterprise is refused even a read, and the merge that follows is refused although
    // it would change a single field.
    EXPECT_EQ(get("retours_defectueux/" + r.id, tokenB).status, 403);
    EXPECT_EQ(merge("retours_defectueux/" + r.id, Map{{"montant", 1}}, tokenA).status, 403);
    // The same batch sent again by a second till is refused whole: the unit is already returned.
    EXPECT_EQ(commit(refund, tokenFor(cashier)).status, 409);
}

// The returns' right pays a return's refund out and records no other payment.
TEST_P(RetourSharedTest, TheReturnsRightAddsOnlyRefundLinesOfReturns) {
    // One payment entry to be added to the order and the status the server must answer with.
    struct Case {
        const char* name;
        Map entry;
        int status;
    };
    // Both conditions are needed together: the return flag does not excuse a positive amount, and
    // a negative amount does not pass without the flag.
    const std::vector<Case> cases = {
        {"money taken in under a return's flag", Map{{"montant", 5000}, {"methode", "Cash"}, {"retour_defectueux", true}}, 403},
        {"money paid out without the flag", Map{{"montant", -5000}, {"methode", "Cash"}}, 403},
        {"a return's refund", Map{{"montant", -5000}, {"methode", "SAV"}, {"retour_defectueux", true}, {"retour_id", "r9"}}, 200},
    };
    const QString token = tokenFor(cashier);
    for (const Case& c : cases) {
        // The entry is added through an array union, so the write extends the payments instead of
        // replacing the list.
        const Write w{Write::Kind::Update, "commandes/o1", Map{{"paiements", Value(FieldValue::arrayUnion(Array{Value(c.entry)}))}}, {}};
        EXPECT_EQ(commit({w}, token).status, c.status) << c.name;
    }
    // The paid amount is changed alone, without any payment entry, so the refusal concerns that
    // field itself.
    const Write paid{Write::Kind::Update, "commandes/o1", Map{{"montant_payer", 30000}}, {}};
    EXPECT_EQ(commit({paid}, token).status, 403) << "the paid amount stays the payment right's";
}

// Runs every test of the suite once for each storage engine, with the engine's name in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Engines, RetourSharedTest, ::testing::ValuesIn(testEngines()), engineName);
