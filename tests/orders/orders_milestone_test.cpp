/*
 * Follows one sale through the order code, each step using what the one before it stored. A cart
 * is read from the local store, turned into an order, found again through the filters and checked
 * for its totals. The order is then saved as an edit, the local store is closed and reopened, and
 * the resumed edit is written back with pressing fields. Last, a draft with the same lines is
 * looked up by its number and finalised with the updated order. Writes are settled before the
 * results are read, so the order of the steps must be kept.
 */
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/dates.h"
#include "foundation/local_keys.h"
#include "foundation/search_terms.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders/commande_brouillon.h"
#include "orders/editing_commande_session.h"
#include "orders/local_panier.h"
#include "orders/order_filters.h"
#include "orders_fixture.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "support/session_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace orders_fixture;

namespace {

// A sale from the local cart to the order list, the edit across a restart, and a draft, all
// in the embedded store under the application's index declarations.
TEST(OrdersMilestone, FromCartToListEditAndDraft) {
    TestWorld world;
    useSession(world);
    const LocalSessionUserSource& session = world.session();
    const EditingCommandeSession edits(TestWorld::kv(), session, world.clock);
    declareApplicationIndexes(*world.local);
    // The signed-in user is the cashier of the sale below. The commission of 10 is a percentage:
    // it gives the margin of 340 on a profit of 3,400.
    LocalSession::setSessionUser(world.kv(), Utilisateur::fromJson("u1", Map{{"nom", "Awa"}, {"commission", 10}}));
    const Map shop = shopCopy({{"type_activite", "Entreprise de cargo"}, {"commission", true}});
    const Boutique boutique = Boutique::fromJson("b1", shop);

    // The cart: 2 cartons of 12 and 3 units of rice, and a shipment priced by weight.
    const Map unit{{"nom", "Unité"}, {"total_unite", 1}, {"prix_vente", 1000}};
    // Cheaper than twelve single units, which would cost 12,000. The totals therefore come out
    // right only if each line takes the price of its own packaging.
    const Map carton{{"nom", "Carton"}, {"total_unite", 12}, {"prix_vente", 11000}};
    // The purchase price is for one unit, so a carton costs 12 × 800 = 9,600.
    const Map riz{{"id", "riz"}, {"nom", "Riz"}, {"prix_vente", 1000}, {"prix_achat", 800},
                  {"conditionnements", Array{unit, carton}}};
    // Written directly in its stored form, under the key of the user signed in above.
    world.kv().write(LocalKeys::panier("u1"),
                     Array{Map{{"id", "l1"}, {"produit", riz}, {"quantite", 2}, {"conditionnement", carton}},
                           Map{{"id", "l2"}, {"produit", riz}, {"quantite", 3}, {"conditionnement", unit}}});
    const QList<Panier> cart = await(LocalPanier::recupererPanier(TestWorld::kv()));
    ASSERT_EQ(cart.size(), 2);
    // The two lines are of one product and are added up in units: 2 × 12 + 3 = 27.
    EXPECT_EQ(Panier::groupQuantiteByProduit(cart).front().quantite, 27);

    Array lignes;
    for (const Panier& p : cart) lignes.push_back(p.toJson());
    const QString numero = SearchTerms::orderNumberFrom(42, world.clock.now());
    // The amounts agree with the cart: 2 × 11,000 + 3 × 1,000 = 25,000, of which 20,000 is paid
    // and 5,000 is credit. That credit is what the filter below looks for. No profit is given
    // here.
    Map sale{{"numero_commande", numero},
             {"montant_total", 25000},
             {"montant_payer", 20000},
             {"credit", 5000},
             {"date_commande", Value(world.clock.now())},
             {"date_only", Dates::dateTimeToInt(world.clock.now())},
             {"lignes", lignes},
             {"produits", Array{"riz"}},
             {"methodes", Array{"Cash"}},
             {"client", Map{{"id", "k1"}, {"nom", "Awa"}, {"telephone_destinataire", "620000002"}}},
             {"caissier", Map{{"id", "u1"}, {"nom", "Awa"}, {"commission", 10}}},
             {"boutique", shop},
             {"pro_format", false}};
    for (const auto& [k, v] : BoutiqueCargo::cargoFieldsForNewCommande(QString("CN"), QString("TR-1"), std::nullopt, 12.5))
        sale.insert(k, v);
    // The id is there at once, but the work create posts has to be settled before the order is
    // queried.
    const QString id = Commande::create(world.db(), world.guard(), session, world.clock, sale).id();
    settlePosted();

    // Found by the list with a server filter and a client one.
    OrderFilters f;
    // Credit comes before the payment method in the filters' priority, so the query asks for
    // credit and "Cash" is left to matchesClientFilters.
    f.credit = true;
    f.methode = "Cash";
    const auto day = std::make_pair(world.clock.now().date(), world.clock.now().date());
    const docdb::QuerySnapshot listed = await(Commande::get(world.db(), boutique, day, false, f).get());
    ASSERT_EQ(listed.size(), 1);
    ASSERT_TRUE(f.matchesClientFilters(listed.docs().front().data(), false));
    const Commande order = Commande::fromJson(id, listed.docs().front().data(), world.clock);
    EXPECT_EQ(order.calculateTotalHT(), 25000);           // 2 × 11,000 + 3 × 1,000
    EXPECT_EQ(order.getBenefice(&order.boutique), 3400);  // 2 × (11,000 − 9,600) + 3 × 200
    EXPECT_EQ(order.getMargeCaissier(&order.boutique), 340);
    // The sale map had no such field, so the profit was worked out and stored when the order was
    // created.
    EXPECT_EQ(listed.docs().front().data().value("benefice"), Value(3400));
    EXPECT_EQ(order.statutExpedition, "en_attente");
    // The tracking reference is preferred to the order number when there is one.
    EXPECT_EQ(BoutiqueCargo::cargoCommandeListReference(order.numeroCommande, order.referenceSuivi), "TR-1");

    // The edit survives a restart of the local store.
    edits.save("b1", order, false);
    // Flushed and closed, then opened from the same folder, so what is loaded next must have come
    // from the disk. The session helper goes on working because it is the same store object that
    // is reopened.
    world.kv().flush();
    world.kv().close();
    world.kv().open(world.folder() + "/kv");
    const auto resumed = edits.loadForBoutique("b1");
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->getBenefice(&resumed->boutique), 3400);
    // The date given is yesterday's and the status is "pret", so the order must count as overdue
    // further down although it is ready.
    Map pressing = BoutiquePressing::pressingFieldsForNewCommande(Value(world.clock.now().addDays(-1)), QString("pret"));
    // The pressing fields travel in the same update as the edit.
    await(world.db().collection("commandes").doc(id).update(resumed->updatePatch(world.clock, session.user(), pressing)));
    settlePosted();
    const auto late = await(Commande::find(world.db(), world.clock, id));
    ASSERT_TRUE(late);
    EXPECT_TRUE(BoutiquePressing::pressingOrderOverdue(*late, world.clock.now()));
    // Writing the edit back must leave the stored profit as it was.
    EXPECT_EQ(await(world.db().collection("commandes").doc(id).get()).data().value("benefice"), Value(3400));

    // A draft of the same cart, found and finalised with the order.
    const QString draftNumber = CommandeBrouillon::generateNumeroCommande(world.clock);
    // The draft takes the same lines as the sale, so its total before tax must again be 25,000.
    const QString draftId = CommandeBrouillon::create(world.db(), world.guard(), session, world.clock, Map{{"numero_commande", draftNumber},
                                                          {"lignes", lignes},
                                                          {"boutique", shop},
                                                          {"montant_tva", 0}})
                                .id();
    settlePosted();
    // The draft is looked up by its own number, for this shop and this user, with the two optional
    // arguments left empty.
    const docdb::QuerySnapshot drafts = await(
        CommandeBrouillon::getBrouillonsUtilisateur(world.db(), session, "b1", std::nullopt, std::nullopt, draftNumber, "u1").get());
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(CommandeBrouillon::fromJson(draftId, drafts.docs().front().data(), world.clock).calculateTotalHT(), 25000);
    // Uses the order as read back after the edit, not the copy from before it.
    await(CommandeBrouillon::finaliser(world.db(), world.guard(), world.clock, *late, draftId));
    settlePosted();
    // Read again from the store, so the checks below see what finalising wrote: the draft is
    // closed and holds the order's id.
    const CommandeBrouillon done =
        CommandeBrouillon::fromJson(draftId, await(world.db().collection("commandes_brouillon").doc(draftId).get()).data(), world.clock);
    EXPECT_TRUE(done.isFinalisee());
    EXPECT_EQ(done.commande->id, id);
}

}  // namespace
