/*
 * Checks what happens between asking for a sale and having a usable selling screen: the route
 * chosen, the order or remembered edit taken back, the cash session, the shop's settings, and the
 * customer display and kitchen notices. Tests first store a shop, user, cart or edit, then call
 * started(), which waits for the start-up to finish, and look at the controller and at the lists
 * World's hooks filled. What is stored outlives a controller, so several of them in a row stand
 * for reopening the screen. Kitchen checks run on the test clock and happen when a test advances
 * it.
 */
#include "selling_world.h"

#include "documents/free_invoice_args.h"
#include "foundation/app_translations.h"
#include "orders/editing_commande_session.h"
#include "orders/local_panier.h"
#include "selling/selling_routes.h"
#include "shell/shell_routes.h"

#include <gtest/gtest.h>

using namespace selling_fixture;

namespace {

// Being a World itself, the fixture gives every test its own fresh store, clock and recorders,
// reachable without a prefix.
class SellingStartup : public ::testing::Test, public World {
protected:
    // The arguments and stored state must be ready before this call, because the start-up reads
    // them while it is awaited.
    std::unique_ptr<SellingController> started(SellingArgs args) {
        auto c = controller(std::move(args));
        await(c->startAndWait());
        return c;
    }
    // A stored order of one product line with the packaging given.
    Commande order(const QString& id, const QString& shopId, const Map& conditionnement, qint64 quantite = 2) {
        // The product costs 1000 and the packaging's price is left to the caller. The order's
        // total of 2000 fits the default quantity of 2 and does not follow another quantity.
        const Map prod{{"id", "riz"}, {"nom", "Riz"}, {"prix_vente", 1000}, {"suivre_stock", false}};
        const Map line{{"produit", prod}, {"quantite", quantite}, {"conditionnement", conditionnement}};
        const Map m{{"numero_commande", "N-" + id}, {"lignes", Array{line}}, {"boutique", Map{{"id", shopId}}},
                    {"montant_total", 2000}, {"commande_en_gros", true}};
        return Commande::fromJson(id, m, world.clock);
    }
    // This controller is never started, so the cart is filled without the start-up touching a
    // remembered edit. The cart is kept in the store and is found by the next controller.
    void putInCart(const Produit& p) {
        auto c = controller();
        await(c->addOrRemoveItemInCart(p, p.primaryConditionnement()));
    }
};

}  // namespace

// Only the shop's activity type separates the first case from the last. The refund and the draft
// each bring a cargo shop back to the ordinary sale.
TEST_F(SellingStartup, ACargoShopSellsThroughTheFreeInvoiceUnlessRefundingOrResumingADraft) {
    const Boutique cargo = makeShop("Entreprise de cargo");
    const CommandeBrouillon draft = CommandeBrouillon::fromJson("D1", Map{{"boutique", Map{{"id", "B1"}}}}, world.clock);
    struct Case {
        Boutique shop;
        bool refund;
        bool withDraft;
        QString route;
    };
    const std::vector<Case> cases{{cargo, false, false, FreeInvoiceArgs::route},
                                  {cargo, true, false, SellingRoutes::boutiqueSale},
                                  {cargo, false, true, SellingRoutes::boutiqueSale},
                                  {makeShop(), false, false, SellingRoutes::boutiqueSale}};
    for (const Case& k : cases) {
        SellingArgs a{k.shop};
        a.remboursement = k.refund;
        if (k.withDraft) a.commandeBrouillon = draft;
        // Both recorders are emptied for each case, since the check below counts exactly one
        // opening in the two together.
        nav.pushed.clear();
        nav.opened.clear();
        SellingController::openSaleScreen(nav, a);
        // The free invoice is pushed with its typed arguments, the selling screen by name.
        ASSERT_EQ(nav.pushed.size() + nav.opened.size(), 1u) << k.refund << k.withDraft;
        const QString route = nav.pushed.empty() ? nav.opened.back().name : nav.pushed.back().first;
        EXPECT_EQ(route, k.route) << k.refund << k.withDraft;
        // The typed arguments exist only for the free invoice, so the other three cases end here.
        if (route != FreeInvoiceArgs::route) continue;
        const FreeInvoiceArgs* invoice = nav.opened.back().routeArgs<FreeInvoiceArgs>();
        ASSERT_TRUE(invoice);
        EXPECT_EQ(invoice->boutique.id, k.shop.id);
        EXPECT_FALSE(invoice->proFormat);
        EXPECT_FALSE(invoice->commande.has_value());
    }
}

// Three openings share one store: an edit of shop B2 that must survive, an edit of B1 that is
// taken up, and the same edit once the cart is empty. The order of the steps matters, as each
// builds on what the one before left.
TEST_F(SellingStartup, ARememberedEditIsTakenBackOnlyForItsShopAndOnlyWithACart) {
    const Commande other = order("C9", "B2", Map{{"id", "riz"}, {"total_unite", 1}});
    EditingCommandeSession(world.kv(), session, world.clock).save("B2", other, false);
    // The cart holds "eau" while both edits hold "riz". When C1 is taken up below and the cart
    // still has one line, that shows the edit's own line was not added.
    putInCart(produit("eau", 500, false, 0));
    auto c = started(SellingArgs{shop});
    EXPECT_FALSE(c->activeCommande());
    EXPECT_TRUE(EditingCommandeSession(world.kv(), session, world.clock).loadForBoutique("B2"));  // another shop's edit is left alone

    const Commande mine = order("C1", "B1", Map{{"id", "riz"}, {"total_unite", 1}});
    EditingCommandeSession(world.kv(), session, world.clock).save("B1", mine, false);
    c = started(SellingArgs{shop});
    ASSERT_TRUE(c->activeCommande());
    EXPECT_EQ(c->activeCommande()->id, "C1");
    EXPECT_EQ(c->panier().size(), 1);  // the cart already holds the edit: it is not refilled

    // The edit of B1 is still stored at this point; only the cart goes, which isolates the rule
    // that an edit needs a cart.
    await(Panier::empty(TestWorld::kv()));
    c = started(SellingArgs{shop});
    EXPECT_FALSE(c->activeCommande());
    EXPECT_FALSE(EditingCommandeSession(world.kv(), session, world.clock).loadForBoutique("B1"));  // an edit without a cart is forgotten
}

// Two different amounts are named quantite here: the line's, 3 cartons, and the packaging's, 12
// units in a carton. The restore must keep them apart.
TEST_F(SellingStartup, OpeningWithAnOrderRemembersItAndRestoresItsLines) {
    // A packaging stored without "total_unite" keeps the units its "quantite" gives, not 1.
    const Commande edited = order("C1", "B1", Map{{"id", "riz_c"}, {"nom", "Carton"}, {"quantite", 12}}, 3);
    auto c = started(SellingArgs{shop, false, edited, true});
    ASSERT_TRUE(EditingCommandeSession(world.kv(), session, world.clock).loadForBoutique("B1"));
    EXPECT_TRUE(EditingCommandeSession(world.kv(), session, world.clock).isRemboursementForBoutique("B1"));
    ASSERT_EQ(c->panier().size(), 1);
    const Panier& line = c->panier().front();
    EXPECT_EQ(line.quantite, 3);
    EXPECT_EQ(Panier::unitesParConditionnement(line.conditionnement), 12);
    // The packaging has no price of its own, so the 1000 can only come from the product.
    EXPECT_EQ(line.conditionnement.value("prix_original").toInt(), 1000);
    EXPECT_TRUE(c->venteEnGros());
    EXPECT_EQ(c->activeCommande()->id, "C1");
}

// The first line fits, the second wants 5 of a tracked product with 1 in stock, and the third
// would fit again but must not be reached.
TEST_F(SellingStartup, AShortLineStopsTheRestoreWithItsTextAndKeepsTheLinesBefore) {
    const Map unit{{"id", "u"}, {"total_unite", 1}};
    Map pain{{"id", "pain"}, {"nom", "Pain"}, {"prix_vente", 300}, {"suivre_stock", false}};
    Map lait{{"id", "lait"}, {"nom", "Lait"}, {"prix_vente", 900}, {"suivre_stock", true}, {"stock", 1}};
    Map m{{"lignes", Array{Map{{"produit", pain}, {"quantite", 2}, {"conditionnement", unit}},
                           Map{{"produit", lait}, {"quantite", 5}, {"conditionnement", unit}},
                           Map{{"produit", pain}, {"quantite", 1}, {"conditionnement", unit}}}},
          {"boutique", Map{{"id", "B1"}}}};
    auto c = started(SellingArgs{shop, false, Commande::fromJson("C2", m, world.clock)});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().first, AppTranslations::tr("error"));
    EXPECT_EQ(errors.front().second, "Quantité insuffisante en stock pour ce produit.");
    ASSERT_EQ(c->panier().size(), 1);
    // Two loaves at 300 make 600. Had the restore gone on to the third line, the total would be
    // 900, which the line count alone might not reveal.
    EXPECT_EQ(c->total(), 600);
}

// One store serves three situations in turn, so the counters add up across them and the later
// checks give running totals.
TEST_F(SellingStartup, TheCashSessionIsOpenedSilentlyOrTheScreenIsLeft) {
    // A shop without cash opens today's session at 0 without a sheet.
    shop = makeShop({}, false);
    storeShop();
    int sheets = 0;
    // Stands for a sheet that the cashier dismisses: it counts the call and answers that no
    // session was opened. It has to be in place before a controller is built.
    ports.ensureOpen = [&](Boutique) -> QCoro::Task<bool> {
        ++sheets;
        co_return false;
    };
    auto c = started(SellingArgs{shop});
    EXPECT_TRUE(Caisse::haveOpenCashRegister("B1", till()));
    EXPECT_EQ(sheets, 0);
    EXPECT_EQ(nav.backs, 0);

    // A cash shop whose sheet is dismissed goes back, or to the dashboard with nowhere back.
    Caisse::clearLocalSession(till());
    shop = makeShop({}, true);
    storeShop();
    bool canGoBack = true;
    auto h = hooks();
    h.canGoBack = [&] { return canGoBack; };
    // The hook reads canGoBack by reference, so the same hooks serve both rounds. The first round
    // goes back once, the second has nowhere to go and replaces the screen with the dashboard;
    // each shows the sheet, hence 2.
    for (bool back : {true, false}) {
        canGoBack = back;
        SellingController screen(SellingArgs{shop}, nav, context(), neighbours(), h);
        await(screen.startAndWait());
    }
    EXPECT_EQ(sheets, 2);
    EXPECT_EQ(nav.backs, 1);
    ASSERT_EQ(nav.replaced.size(), 1u);
    EXPECT_EQ(nav.replaced.front().first, ShellRoutes::dashboard);

    // A screen already gone leaves nothing.
    h.isShown = [] { return false; };
    // canGoBack is still false from the loop, so a screen that acted in spite of being gone would
    // add a second dashboard entry to nav.replaced.
    SellingController gone(SellingArgs{shop}, nav, context(), neighbours(), h);
    await(gone.startAndWait());
    EXPECT_EQ(nav.backs, 1);
    EXPECT_EQ(nav.replaced.size(), 1u);
}

// The view stored on the device is tried first and the user's own preference second. The shop has
// no cash, so its session opens without a sheet.
TEST_F(SellingStartup, ShopSettingsAndTheSavedViewAreReadWhenTheScreenOpens) {
    shop = makeShop("Restauration", false, Map{{"commande_brouillon", true}});
    storeShop();
    struct Case {
        std::optional<Value> stored;
        QString userView;
        ProduitViewMode expected;
    };
    // A stored "grid" beats the user's "list". A missing, empty or non-text value falls back to
    // the user's choice, but an unknown text such as "mosaic" gives the table and does not fall
    // back.
    const std::vector<Case> cases{{Value("grid"), "list", ProduitViewMode::grid},
                                  {std::nullopt, "list", ProduitViewMode::list},
                                  {Value(""), "grid", ProduitViewMode::grid},
                                  {Value(7), "list", ProduitViewMode::list},
                                  {Value("mosaic"), "list", ProduitViewMode::table}};
    for (const Case& k : cases) {
        if (k.stored) TestWorld::kv().write(LocalKeys::viewTypeProduit, *k.stored);
        else TestWorld::kv().remove(LocalKeys::viewTypeProduit);
        Map u = userMap("U1", "Awa");
        u.insert("viewTypeProduit", k.userView);
        // The user is written again in each round because the preference travels in the user
        // record, which the next controller reads.
        signInAs(Utilisateur::fromJson("U1", u));
        auto c = started(SellingArgs{shop});
        EXPECT_EQ(c->productViewMode(), k.expected) << k.userView.toStdString();
        EXPECT_TRUE(c->draftsAllowed());
        EXPECT_TRUE(c->isHospitality());
    }
}

TEST_F(SellingStartup, AFailedCustomerDisplayIsToldAtTheTop) {
    // Only the opening at launch is overridden; the rest keeps the recording behaviour. It must
    // replace displays before started(), which hands displays to the controller.
    struct FailingDisplays : RecordingDisplays {
        QCoro::Task<std::optional<CustomerDisplayOpenResult>> openOnLaunch(Boutique) override {
            co_return CustomerDisplayOpenResult::failed;
        }
    };
    displays = std::make_shared<FailingDisplays>();
    storeShop();
    openCash();
    auto c = started(SellingArgs{shop});
    ASSERT_EQ(topNotices.size(), 1u);
    EXPECT_EQ(topNotices.front().first, AppTranslations::tr("customer_display_menu"));
    EXPECT_EQ(topNotices.front().second, AppTranslations::tr("customer_display_window_failed"));
}

// A table named "Table 4" is told as "Table 4", as one named "4" is.
TEST_F(SellingStartup, AReadyTableIsCalledATableOnce) {
    shop = makeShop("Restauration");
    storeShop();
    openCash();
    auto c = started(SellingArgs{shop});
    world.clock.advance(KitchenReadyWatch::kPollMs);  // ready after the screen opened
    const qint64 at = world.clock.nowMs();
    // Both tickets carry number 12 and the same time, yet both must be told, because they are told
    // apart by id. The second already has the word "Table" in its name.
    displays->readyTickets = {Map{{"id", "T1"}, {"table", "4"}, {"numero", "12"}, {"status_updated_at", at}},
                              Map{{"id", "T2"}, {"table", "Table 4"}, {"numero", "12"}, {"status_updated_at", at}}};
    world.clock.advance(KitchenReadyWatch::kPollMs);
    ASSERT_EQ(topNotices.size(), 2u);
    for (const auto& notice : topNotices) {
        EXPECT_EQ(notice.second, trParams("kitchen_ready_alert_table", {{"table", "4"}, {"numero", "12"}}));
        // Guards against a text such as "Table Table 4", which a plain substitution of the name
        // would give.
        EXPECT_EQ(notice.second.count("Table"), 1) << notice.second.toStdString();
    }
}

// Follows one controller through several polls: nothing ready, three tickets at once, a ticket
// seen again, and the end of the screen.
TEST_F(SellingStartup, AReadyKitchenTicketIsToldOnce) {
    shop = makeShop("Restauration");
    storeShop();
    openCash();
    auto c = started(SellingArgs{shop});
    const qint64 opened = c->kitchen().lastCheckMs();
    // Nothing ready: the next check still looks back to the opening.
    world.clock.advance(KitchenReadyWatch::kPollMs);
    // An empty check leaves the check time where it was, so a ticket that became ready between two
    // polls is not passed over.
    EXPECT_TRUE(topNotices.empty());
    EXPECT_EQ(c->kitchen().lastCheckMs(), opened);

    const qint64 at = world.clock.nowMs();
    // The first ticket has an id and a table, the second no id, the third a numeric id and no
    // table. The second is skipped, so two notices come out, and the third is told by its order
    // number.
    displays->readyTickets = {Map{{"id", "T1"}, {"table", "5"}, {"numero", "12"}, {"status_updated_at", at}},
                              Map{{"table", "6"}, {"numero", "13"}, {"status_updated_at", at}},
                              Map{{"id", 77}, {"numero", "14"}, {"status_updated_at", at}}};
    world.clock.advance(KitchenReadyWatch::kPollMs);
    ASSERT_EQ(topNotices.size(), 2u);
    EXPECT_EQ(topNotices[0].first, AppTranslations::tr("kitchen_ready_alert_title"));
    EXPECT_EQ(topNotices[0].second, trParams("kitchen_ready_alert_table", {{"table", "5"}, {"numero", "12"}}));
    EXPECT_EQ(topNotices[1].second, trParams("kitchen_ready_alert_order", {{"numero", "14"}}));
    EXPECT_GT(c->kitchen().lastCheckMs(), opened);

    // Seen again since an older check time: nothing new is told.
    c->kitchen().check();
    // T1 gets a status time later than now, so the time test would let it through again. The
    // remembered id is what keeps it quiet.
    displays->readyTickets.front().insert("status_updated_at", world.clock.nowMs() + 1);
    world.clock.advance(KitchenReadyWatch::kPollMs);
    EXPECT_EQ(topNotices.size(), 2u);
    // The numeric id 77 is remembered as the text "77", so ids of both kinds live in one set.
    EXPECT_EQ(c->kitchen().alerted(), (QSet<QString>{"T1", "77"}));

    // The poll stops with the screen.
    c.reset();
    // Three more poll periods would give a leftover timer time to fire or rearm; none pending
    // shows the controller took its timers with it.
    world.clock.advance(KitchenReadyWatch::kPollMs * 3);
    EXPECT_EQ(world.clock.pendingTimers(), 0);
}
