/*
 * Drives the order screen's state as a user would: it is opened from arguments, left to read from
 * a local test database, then asked to toggle the view, trash, retry, record a return or edit.
 * Reads and writes finish asynchronously, so cases spin until a condition holds, or settle for a
 * while when nothing should happen. Periodic work follows the world's fake clock and moves only
 * when a case advances it. Navigators that record what they are asked show where the state would
 * have gone.
 */
#include "order_management/commande_page_state.h"

#include "foundation/query_list_model.h"
#include "order_management/order_stats_cache.h"
#include "documents/free_invoice_args.h"
#include "order_management/retour_defectueux_sheet.h"
#include "selling/selling_args.h"
#include "selling/selling_controller.h"
#include "selling/selling_routes.h"
#include "shell/selling_entry.h"
#include "shell/shell_routes.h"
#include "orders/order_list_filter_state.h"
#include "session/session_user.h"

#include "order_management_fixture.h"
#include "support/wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

class CommandePageStateTest : public OrderScreenTest {
protected:
    // The arguments go through toMap() and back through fromMap() with the extras laid over them,
    // so a case can use the same keys as a real entry. The dereference relies on toMap() having
    // written the shop. The state comes back already started: a spy attached afterwards sees only
    // later signals.
    std::unique_ptr<CommandePageState> open(const Boutique& b, Map extra = {}, OrderListService::ArchiveLoader archive = {}) {
        Map map = CommandePageArgs{b}.toMap();
        for (const auto& [k, v] : extra) map.insert(k, v);
        auto s = std::make_unique<CommandePageState>(sources(std::move(archive)), *CommandePageArgs::fromMap(map), nav);
        s->start();
        return s;
    }
};

TEST_F(CommandePageStateTest, AnOrderHandedInOpensOnlyWhenItIsOfTheScreensShop) {
    const Boutique mine = shop("B1");
    const Boutique other = shop("B2");
    put("own", orderMap(mine, "N1", world.clock.now()));
    put("foreign", orderMap(other, "N2", world.clock.now()));
    struct Case {
        const char* what;
        QString id;
        bool opens;
    };
    for (const Case& c : std::vector<Case>{{"this shop's order", "own", true},
                                           {"another shop's order", "foreign", false},
                                           {"an order that does not exist", "missing", false}}) {
        auto state = open(mine, {{"commande_id", c.id}});
        // Attached after start(), so the count of 1 relies on the order being read asynchronously
        // and announced once the event loop turns.
        QSignalSpy opened(state.get(), &CommandePageState::commandeOpened);
        // A signal that must come can be waited for; one that must not come has no condition to
        // wait on, hence the fixed pause in the other branch.
        if (c.opens) spin([&] { return !opened.isEmpty(); });
        else settleFor(100);  // nothing opens
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.what;
        EXPECT_EQ(state->selectedCommande().has_value(), c.opens) << c.what;
        if (c.opens) EXPECT_EQ(state->selectedCommande()->id, c.id) << c.what;
    }
}

TEST_F(CommandePageStateTest, AKitchenStateGainingUpdatedAtRedrawsOnceAndNotWhileItStays) {
    auto state = open(shop("R1", "Restauration"));
    // Starting the screen syncs the kitchen once; the reads counted below come from the periodic
    // check, none of which has run yet.
    EXPECT_EQ(kitchen->syncs, 1);
    QSignalSpy changed(state.get(), &CommandePageState::changed);
    // One advance of exactly kitchenCheckMs fires one check, which is what lets the read counts
    // below be exact.
    world.clock.advance(CommandePageState::kitchenCheckMs);
    EXPECT_EQ(kitchen->reads, 1);
    kitchen->state = Map{{"tickets", Array{}}};  // no "updatedAt": counts 0
    world.clock.advance(CommandePageState::kitchenCheckMs);
    EXPECT_EQ(state->kitchenRedraws(), 0);
    // The stamp goes from 0 to 1765000000000, and that difference is what triggers the redraw; the
    // tickets-only state before it left the stamp at 0 and redrew nothing.
    kitchen->state = Map{{"updatedAt", 1765000000000LL}};
    world.clock.advance(CommandePageState::kitchenCheckMs);
    EXPECT_EQ(state->kitchenRedraws(), 1);
    EXPECT_EQ(state->kitchenStateUpdatedAt(), 1765000000000LL);
    // Taken after the one real change, so the last check compares only what the three idle rounds
    // emit.
    const qsizetype afterChange = changed.size();
    for (int i = 0; i < 3; ++i) world.clock.advance(CommandePageState::kitchenCheckMs);
    // 1 + 1 + 1 + 3 = 6 reads: an unchanged state is still read at each interval, only the redraw
    // is spared.
    EXPECT_EQ(kitchen->reads, 6);
    EXPECT_EQ(state->kitchenRedraws(), 1);
    EXPECT_EQ(changed.size(), afterChange) << "an unchanged state redraws nothing";
}

TEST_F(CommandePageStateTest, OnlyAHospitalityShopChecksTheKitchen) {
    auto state = open(shop("B1"));
    // Three intervals pass so that a running check would have shown itself; the sync at start is
    // left out as well.
    world.clock.advance(3 * CommandePageState::kitchenCheckMs);
    EXPECT_EQ(kitchen->reads, 0);
    EXPECT_EQ(kitchen->syncs, 0);
}

TEST_F(CommandePageStateTest, TheShopsKindFollowsItsDocumentOnceRead) {
    const Boutique cargo = shop("C1", "Entreprise de cargo");
    putShop(cargo);
    // Handed in as an ordinary shop, its document says cargo.
    auto state = open(shop("C1"));
    // A shop without a readable document keeps the kind it starts with.
    auto unread = open(shop("NONE"));
    // No document was stored for NONE, so there is no change to spin on; the pause gives its read
    // time to come back before the starting kind is checked.
    settleFor(100);
    EXPECT_TRUE(unread->kind().isLivraison);
    EXPECT_TRUE(unread->kind().isHospitality);
    // Before the document is read the kind has both the delivery and hospitality flags set, so the
    // checks below mean something only once the cargo flag has arrived.
    spin([&] { return state->kind().isCargo; });
    EXPECT_TRUE(state->kind().isCargo);
    EXPECT_FALSE(state->kind().isLivraison);
    EXPECT_FALSE(state->kind().isHospitality);
}

TEST_F(CommandePageStateTest, TheViewChoiceIsKeptInTheUsersDocumentAndTheSessionCopy) {
    // The user is put in both places first, the database document and the session copy, because
    // the toggle is expected to update the two.
    await(world.db().collection("utilisateurs").doc("U1").set(admin.toJson()));
    LocalSession::setSessionUser(world.kv(), admin);
    auto state = open(shop("B1"));
    // The toggles below are read relative to this start: the first must lead to the cards, the
    // second back to the table.
    ASSERT_TRUE(state->isTableView());
    EXPECT_EQ(state->listView(false), CommandePageState::ListView::table);
    state->toggleView();
    EXPECT_FALSE(state->isTableView());
    EXPECT_EQ(state->listView(false), CommandePageState::ListView::cards);
    // The toggle takes effect on the screen at once, while the document is written in the
    // background, so the stored value has to be waited for.
    spin([&] {
        return await(world.db().collection("utilisateurs").doc("U1").get()).data().value("viewTypeCommande") == Value("grid");
    });
    EXPECT_EQ(await(world.db().collection("utilisateurs").doc("U1").get()).data().value("viewTypeCommande"), Value("grid"));
    EXPECT_EQ(LocalSession::sessionUser(world.kv())->viewTypeCommande, "grid");
    // A narrow window sets the table off for good, until toggled again.
    state->toggleView();
    // The table is on again after the second toggle. The narrow pass switches it off, and the wide
    // pass that follows does not bring it back, so the choice is lost rather than merely
    // overridden while narrow.
    state->layoutPass(true);
    EXPECT_FALSE(state->isTableView());
    state->layoutPass(false);
    EXPECT_EQ(state->listView(false), CommandePageState::ListView::cards);
}

TEST_F(CommandePageStateTest, ATrashDropsOnlyThatShopsFiguresAndStartsTheListOver) {
    const Boutique b = shop("B1");
    put("c1", orderMap(b, "N1", world.clock.now()));
    // The counts 1, 9 and 2 are only fillers; the keys matter. B1 has a dated and an "all" entry,
    // both of which must go.
    stats->put(OrderStatsCache::keyFor("B1", "20260115"), OrderStatsFigures{1});
    stats->put(OrderStatsCache::keyFor("B1", "all"), OrderStatsFigures{1});
    // B10 begins with the same characters as B1, so dropping entries by the bare id as a prefix
    // would wrongly take this one too.
    stats->put(OrderStatsCache::keyFor("B10", "all"), OrderStatsFigures{9});
    stats->put(OrderStatsCache::keyFor("B2", "all"), OrderStatsFigures{2});
    auto state = open(b);
    // Taken before the trash, since the check at the end is for a rise of exactly one from
    // whatever the revision was.
    const int revision = state->filters().statsRevision();
    const Commande order = Commande::fromJson("c1", await(world.db().collection("commandes").doc("c1").get()).data(), world.clock);
    // Awaited to its end, so the cache and the revision can be checked straight away without
    // spinning.
    const OrderActions::Outcome out = await(state->moveToTrash(order));
    EXPECT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_FALSE(stats->fresh(OrderStatsCache::keyFor("B1", "20260115")));
    EXPECT_FALSE(stats->fresh(OrderStatsCache::keyFor("B1", "all")));
    EXPECT_TRUE(stats->fresh(OrderStatsCache::keyFor("B10", "all")));
    EXPECT_TRUE(stats->fresh(OrderStatsCache::keyFor("B2", "all")));
    EXPECT_EQ(state->filters().statsRevision(), revision + 1);
}

TEST_F(CommandePageStateTest, AnUnreadableArchiveSaysWhyAndReadsAgainOnRetry) {
    int reads = 0;
    const Boutique b = shop("B1");
    auto state = open(b, {{"archive_id", "A1"}, {"archive_devise", "XOF"}},
                      [&](QString) -> QCoro::Task<std::vector<Commande>> {
                          // The first read fails and the second succeeds. As the lambda is a
                          // coroutine, the exception is kept in the task and surfaces where the
                          // state awaits it, not at the call. The counter and the shop are
                          // captured by reference and are declared before the state, so they
                          // outlive it.
                          if (++reads == 1) throw dorvik::Error(dorvik::Code::Unavailable, dorvik::kUnknownErrorKey, "archive");
                          co_return std::vector<Commande>{Commande::fromJson("a1", orderMap(b, "A-1", world.clock.now()), world.clock)};
                      });
    // The currency handed in with the archive becomes the shop's on this screen, and the
    // documents' label follows it.
    EXPECT_EQ(state->shop().devise, "XOF");
    EXPECT_EQ(state->documentsLabel(), "XOF");
    spin([&] { return !state->list().archiveLoading(); });
    EXPECT_FALSE(state->list().archiveLoading()) << "never an endless progress";
    EXPECT_FALSE(state->list().archiveError().isEmpty());
    EXPECT_TRUE(state->list().filteredArchiveCommandes().empty());
    // A retry clears the error and runs the loader again; the second read is what makes the final
    // count 2.
    state->list().retryArchive();
    spin([&] { return !state->list().archiveLoading(); });
    EXPECT_TRUE(state->list().archiveError().isEmpty());
    ASSERT_EQ(state->list().filteredArchiveCommandes().size(), 1u);
    EXPECT_EQ(reads, 2);
    EXPECT_FALSE(state->showsFreeInvoiceButton(true)) << "no free invoice in an archive";
    // An archived copy is never edited nor trashed: its id names the live order.
    const Commande copy = state->list().filteredArchiveCommandes().front();
    EXPECT_FALSE(state->allows(OrderActions::Action::moveToTrash, copy));
    EXPECT_FALSE(state->editFor(copy, OrderActions::Path::card));
    // The action refuses by itself, not only through allows(), so a caller that skips that check
    // still cannot trash the live order from a copy.
    EXPECT_FALSE(await(state->moveToTrash(copy)).ok);
}

TEST_F(CommandePageStateTest, ShowAllOpensAFreshScreenInAHospitalityShopAndAllDatesElsewhere) {
    const Boutique restaurant = shop("R1", "Restauration");
    putShop(restaurant);
    auto r = open(restaurant, {{"pro_format", true}, {"open_restaurant_orders", true}});
    // Gives the shop's document time to be read before the button is used, since showAll()
    // branches on the shop's kind.
    settleFor(100);
    r->showAll();
    ASSERT_EQ(nav.replaced.size(), 1u);
    EXPECT_EQ(nav.replaced[0].first, "commandes");
    // The screen was opened with both flags set; the arguments of its replacement have neither, so
    // it shows the whole order list instead of the orders in progress.
    const auto fresh = CommandePageArgs::fromMap(nav.replaced[0].second);
    EXPECT_FALSE(fresh->proformat);
    EXPECT_FALSE(fresh->enCours);

    const Boutique plain = shop("B1");
    putShop(plain);
    auto p = open(plain);
    // A shop starts out with the hospitality flag until its document is read. Calling showAll()
    // before that would replace the screen instead of clearing the period.
    spin([&] { return !p->kind().isHospitality; });
    p->showAll();
    // Still the one replacement made by the restaurant: the plain shop stays on its screen and
    // only loses its period filter.
    EXPECT_EQ(nav.replaced.size(), 1u);
    EXPECT_FALSE(p->filters().period().has_value());
}

}  // namespace

namespace {
// Answers the return sheet with the return it is given, as the returns' sheet would once recorded.
struct ReturnSheetNavigator : RecordingNavigator {
    // Left empty, the sheet closes without a return; set, the next sheet answers with it.
    std::optional<RetourDefectueux> answer;
    QCoro::Task<void> present(ScreenOpening opening) override {
        // The answer has to be given before the opening is moved into the recorded list on the
        // next line, as the moved-from object must not be used afterwards.
        if (answer) opening.answer(*answer);
        openings.push_back(std::move(opening));
        co_return;
    }
};
}  // namespace

TEST_F(CommandePageStateTest, AReturnRecordedShowsTheOrderAsItLeftItAndAClosedSheetNothing) {
    const Boutique b = shop("B1");
    putShop(b);
    put("c1", orderMap(b, "N1", world.clock.now()));
    const Commande order = Commande::fromJson("c1", orderMap(b, "N1", world.clock.now()), world.clock);
    ReturnSheetNavigator returns;
    // Built directly rather than through open(), which would hand over the fixture's own
    // navigator. The navigator is declared first so that it outlives the state.
    CommandePageState state(sources(), CommandePageArgs{b}, returns);
    state.start();

    // Closed without a return: nothing changes.
    EXPECT_FALSE(await(state.recordRetourDefectueux(order)).has_value());
    ASSERT_EQ(returns.openings.size(), 1u);
    EXPECT_EQ(returns.openings[0].name, ModuleRoutes::retourDefectueuxSheet);
    const RetourDefectueuxSheet::Args* args = returns.openings[0].argsOf<RetourDefectueuxSheet>();
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(args->order.id, "c1");
    EXPECT_EQ(args->shop.id, "B1");

    // Recorded while the write is still queued: the stored order shows no return, the local one does.
    returns.answer = RetourDefectueux::fromJson(
        "R1", Map{{"produit_id", "P"}, {"produit_nom", "Riz"}, {"quantite", 1}, {"montant", 1500}, {"compensation", "remboursement"}},
        world.clock);
    // The answer only plays the sheet's part and writes nothing to the database, so a return on
    // the shown order can come only from the state adding it locally.
    const std::optional<Commande> shown = await(state.recordRetourDefectueux(order));
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->hasRetourDefectueux());
    EXPECT_EQ(shown->montantRembourseSav(), 1500);
    // The selection is updated along with the returned order, so the detail on screen and the
    // caller see the same refund.
    ASSERT_TRUE(state.selectedCommande().has_value());
    EXPECT_EQ(state.selectedCommande()->montantRembourseSav(), 1500);

    // Deleted meanwhile: the reload gives none and the order as the return left it is shown.
    await(world.db().collection("commandes").doc("c1").remove());
    returns.answer = RetourDefectueux::fromJson(
        "R2", Map{{"produit_id", "P"}, {"produit_nom", "Riz"}, {"quantite", 2}, {"montant", 700}, {"compensation", "remboursement"}},
        world.clock);
    const std::optional<Commande> gone = await(state.recordRetourDefectueux(order));
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->id, "c1");
    // The amount is the whole refund, not a unit price: quantity 2 at 700 gives 700, not 1400. The
    // first return's 1500 is not added, because the order passed in again is the one without a
    // return.
    EXPECT_EQ(gone->montantRembourseSav(), 700);
    EXPECT_EQ(state.selectedCommande()->montantRembourseSav(), 700);
}

namespace {
// The window's navigator, which holds the selling entry; the entry records what it is asked.
struct SellingNavigator : RecordingNavigator, SellingEntryHost {
    struct Entry : SellingEntry {
        // What the state asked for, in order. The entry opens no screen itself, so a case can tell
        // a request to the selling flow from a direct opening.
        std::vector<Options> asked;
        bool haveOpenCashRegister(const QString&) override { return true; }
        void openDailyCashRegister(const Boutique&, qint64) override {}
        QCoro::Task<void> navigateToHome(Navigator&, Boutique, Options o) override {
            asked.push_back(std::move(o));
            co_return;
        }
    };
    // Mutable because sellingEntry() is const yet has to hand out a pointer through which the
    // entry can be changed.
    mutable Entry entry;
    SellingEntry* sellingEntry() const override { return &entry; }
};
}  // namespace

// A free-form order opens the free invoice from every path; any other goes to the selling flow
// with the order, which sends a cargo shop's to the free invoice too unless it is a refund (a row).
TEST_F(CommandePageStateTest, AnEditOpensTheFreeInvoiceOrTheSellingFlowByTheOrderAndThePath) {
    const Boutique cargo = shop("C1", "Entreprise de cargo");
    putShop(cargo);
    SellingNavigator n;
    CommandePageState state(sources(), CommandePageArgs{cargo}, n);
    state.start();
    using P = OrderActions::Path;

    const Commande freeForm = Commande::fromJson("f1", orderMap(cargo, "N1", world.clock.now(), {{"free_form", true}}), world.clock);
    // The path makes no difference for a free-form order, so the three are run through the same
    // checks; the trace names the one that failed.
    for (const P path : {P::detailSheet, P::card, P::tableRow}) {
        SCOPED_TRACE(int(path));
        const std::optional<OrderActions::Edit> edit = state.editFor(freeForm, path);
        ASSERT_TRUE(edit.has_value());
        // The navigator is shared by the rounds; without the clearing, the count of one would fail
        // from the second path on.
        n.openings.clear();
        await(state.runEdit(freeForm, *edit));
        ASSERT_EQ(n.openings.size(), 1u);
        const FreeInvoiceArgs* invoice = n.openings[0].routeArgs<FreeInvoiceArgs>();
        ASSERT_NE(invoice, nullptr);
        ASSERT_TRUE(invoice->commande.has_value());
        EXPECT_EQ(invoice->commande->id, "f1");
        EXPECT_EQ(invoice->boutique.id, "C1");
    }
    // Checked after the loop, so it covers the three paths together: a free-form order does not
    // pass through the selling entry.
    EXPECT_TRUE(n.entry.asked.empty());

    const Commande sale = Commande::fromJson("s1", orderMap(cargo, "N2", world.clock.now()), world.clock);
    struct Case {
        P path;
        bool remboursement;
        QString route;  // where the selling flow then goes
    };
    // The same cargo order leads to two places: from the detail sheet it is an ordinary edit and
    // ends in the free invoice, from a table row it is a refund and ends in the shop's sale
    // screen.
    for (const Case& c : {Case{P::detailSheet, false, FreeInvoiceArgs::route}, Case{P::tableRow, true, SellingRoutes::boutiqueSale}}) {
        SCOPED_TRACE(int(c.path));
        n.entry.asked.clear();
        n.openings.clear();
        await(state.runEdit(sale, *state.editFor(sale, c.path)));
        EXPECT_TRUE(n.openings.empty()) << "through the selling entry, never straight to a screen";
        ASSERT_EQ(n.entry.asked.size(), 1u);
        const SellingEntry::Options& o = n.entry.asked[0];
        ASSERT_TRUE(o.commande.has_value());
        // The order travels to the selling flow as a map, so its id is compared as a stored value.
        EXPECT_EQ(o.commande->value("id"), Value("s1"));
        EXPECT_EQ(o.remboursement, c.remboursement);
        EXPECT_TRUE(o.replaceAll);

        // The recording entry goes nowhere, so the options it received are passed on to the
        // selling controller by hand, with a fresh navigator that shows only where this step
        // leads.
        RecordingNavigator selling;
        SellingController::openSaleScreen(
            selling, SellingArgs::fromMap(ModuleArgs::forSellingEntry(cargo, o.fromBottom, o.commande, o.remboursement, std::nullopt), world.clock));
        // The controller may either present an opening or push a route. The last opening is
        // preferred, then the last push; if neither happened the route is empty and the comparison
        // fails.
        const QString route = selling.openings.empty() ? (selling.pushes.empty() ? QString() : selling.pushes.back().first)
                                                       : selling.openings.back().name;
        EXPECT_EQ(route, c.route);
    }
}
