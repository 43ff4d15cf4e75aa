/*
 * Drives the order page as its users reach it: a sale just committed, a route with its arguments,
 * a barcode scan, the toolbar's pickers and the filter sheet. Each test builds a shop, opens a
 * page on it and moves a test clock by hand while Qt's events run, so the waits inside the page
 * end without real time passing. Results are read from the page's state and widgets and, for the
 * deletion, also from the stored order and the cached figures. The fixture's page() sends its
 * arguments through the same map form that routes use, which lets a test add route keys.
 */
#include "order_management/ui/commande_page.h"

#include "../order_management_fixture.h"
#include "catalogue/ui/barcode_wedge_filter.h"
#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "foundation/write_guard_service.h"
#include "notifications/ui/notifications_routes.h"
#include "order_management/order_stats_cache.h"
#include "order_management/ui/order_management_routes.h"
#include "order_management/order_filter_pickers.h"
#include "order_management/ui/commande_filter_toolbar.h"
#include "orders/order_list_filter_state.h"
#include "notifications/boutique_notification_service.h"
#include "sale/sale_write.h"
#include "shell/shell_routes.h"
#include "support/render_check.h"
#include "support/test_sale_write.h"
#include "ui/pos_table_ui.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/route_table.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

// Holds what the page tests share beyond the order fixture: the toasts, the theme, and a way to
// open a page and let it come to rest.
class CommandePageTest : public OrderScreenTest {
protected:
    ToastCenter toasts{world.clock};
    void SetUp() override {
        OrderScreenTest::SetUp();
        testui::installTheme();
    }
    // Modals left open by a test are closed from the top down until none remains, then the pending
    // events run, so the next test starts without them.
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }
    // Moves the clock in small steps and lets Qt work after each, so that work started by one step
    // can finish in a later one. The default of 20 rounds of 50 ms makes one second of test time.
    void settle(int rounds = 20) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(50);
            QCoreApplication::processEvents();
        }
    }
    // Opens a page of the given size. Any extra entry replaces the one with the same key in the
    // shop's arguments. The arguments read back are used without a check, so the shop must be a
    // readable one.
    std::unique_ptr<CommandePage> page(const Boutique& b, QSize size, Map extra = {}, OrderListService::ArchiveLoader archive = {},
                                       BarcodeWedgeFilter* scanner = nullptr) {
        Map map = CommandePageArgs{b}.toMap();
        for (const auto& [k, v] : extra) map.insert(k, v);
        auto p = std::make_unique<CommandePage>(sources(std::move(archive)), toasts, *CommandePageArgs::fromMap(map), nav, scanner);
        // Sized before it is shown, because the first layout, table or cards, depends on the
        // width.
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    // Looks through the whole application, since a dialog need not be a child of the page. The
    // first visible button with exactly this text is returned, or null if there is none.
    static QPushButton* dialogButton(const QString& text) {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* b = qobject_cast<QPushButton*>(w); b && b->isVisible() && b->text() == text) return b;
        return nullptr;
    }
};

// Follows one sale from its commit to the trash while the table stays open. Nothing here asks the
// page to reload: the row must come and go by itself. The deletion must also drop the cached
// figures of this shop and leave those of another.
TEST_F(CommandePageTest, ACommittedSaleShowsInTheOpenTableAndLeavesItWhenTrashedFromItsRow) {
    const Boutique b = shop("B1");
    putShop(b);
    auto p = page(b, renders::desktop);
    ASSERT_NE(p->rowDelegate(), nullptr) << "the table on a wide window";
    QListView* list = p->list();
    ASSERT_EQ(list->model()->rowCount(), 0);

    const SaleWrite writer(world.db(), TestWorld::kv(), world.clock, session, world.guard());
    const SaleDraft d = oneLineSale(b, world.clock.now());
    SaleWrite::Questions questions;
    const auto saved = await(writer.commit(d, questions));
    ASSERT_TRUE(saved);
    // The commit has returned, but the table hears of the new order through events, hence the
    // wait.
    spin([&] { return list->model()->rowCount() == 1; });
    ASSERT_EQ(list->model()->rowCount(), 1);

    // Figures are cached for two shops, so that the end can tell a targeted clearing from one that
    // empties the whole cache.
    stats->put(OrderStatsCache::keyFor("B1", "today"), OrderStatsFigures{1});
    stats->put(OrderStatsCache::keyFor("B2", "today"), OrderStatsFigures{4});
    // The row's delete button: view, edit, delete.
    const QRect row = list->visualRect(list->model()->index(0, 0));
    // The buttons are painted by the delegate and are not widgets, so their places are computed
    // the same way: the row's last cell is cut into three squares, and index 2 is the delete one.
    const QList<QRect> squares = PosTableUi::actionRowRects(p->rowDelegate()->cells(row).last(), 3);
    // The click goes to the viewport, as the rectangles are in its coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, squares[2].center());
    settle(5);
    QPushButton* confirm = dialogButton(AppTranslations::tr("delete"));
    ASSERT_NE(confirm, nullptr) << "the confirmation";
    confirm->click();
    spin([&] { return list && list->model() && list->model()->rowCount() == 0; });
    settle();
    // The list is asked for again, in case the page has replaced its view.
    QListView* after = p->list();
    EXPECT_EQ(after->model()->rowCount(), 0);
    // A trashed order stays in the database with a flag; it is not removed.
    EXPECT_TRUE(await(world.db().collection("commandes").doc(saved->orderId).get()).data().value("trashed").toBool());
    EXPECT_FALSE(stats->fresh(OrderStatsCache::keyFor("B1", "today")));
    EXPECT_TRUE(stats->fresh(OrderStatsCache::keyFor("B2", "today")));
}

// Builds the screen through the route table, with the argument maps of two callers, and checks
// that both give the real order page with the right filter on orders in progress.
TEST_F(CommandePageTest, TheNotificationsTapAndTheOrdersInProgressOpenTheRealScreen) {
    BoutiqueNotificationService notifications(world.db(), world.guard(), world.clock, session, TestWorld::kv());
    registerNotificationRoutes(notifications);
    registerOrderManagementRoutes(sources(), toasts);
    const Boutique restaurant = shop("R1", "Restauration");
    // As the notification service pushes it, and as the selling screen's button does.
    Map fromNotification = ModuleArgs::forShop(restaurant, false);
    fromNotification.insert(ModuleArgs::proFormat, false);
    fromNotification.insert(ModuleArgs::commandeId, "c1");
    const Map fromSelling{{ModuleArgs::boutique, restaurant.toJson()}, {ModuleArgs::proFormat, true},
                          {ModuleArgs::openRestaurantOrders, true}};
    for (const Map& args : {fromNotification, fromSelling}) {
        // The built widget belongs to the caller, so it is freed at the end of each round.
        std::unique_ptr<QWidget> w(RouteTable::build(ModuleRoutes::commandes, args, nav));
        auto* screen = qobject_cast<CommandePage*>(w.get());
        ASSERT_NE(screen, nullptr);
        // The notification's map has no such key, and a missing value reads as false; the selling
        // screen's map holds true.
        EXPECT_EQ(screen->state().args().enCours, args.value(ModuleArgs::openRestaurantOrders).toBool());
    }
}

// Opened without a readable shop (none given, or one that cannot be read), the order screen
// says in its own words that a shop must be chosen, in its frame, with nothing cut or left raw.
TEST_F(CommandePageTest, WithoutAReadableShopTheScreenSaysSo) {
    registerOrderManagementRoutes(sources(), toasts);
    // The second map does have a shop entry, but as a plain id where the shop's own map is
    // expected, so it cannot be read.
    for (const Map& args : {Map{}, Map{{ModuleArgs::boutique, "B1"}, {ModuleArgs::withDrawer, true}}}) {
        std::unique_ptr<QWidget> w(RouteTable::build(ModuleRoutes::commandes, args, nav));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(qobject_cast<CommandePage*>(w.get()), nullptr);
        w->resize(renders::desktop);
        w->show();
        QCoreApplication::processEvents();
        EXPECT_NE(w->findChild<QWidget*>("ordersWithoutShop"), nullptr);
        // An empty string means that the render check found nothing to report.
        EXPECT_EQ(renders::findingsIn(w.get(), {{AppTranslations::tr("orders_without_shop_title"),
                                                 AppTranslations::tr("orders_without_shop_text")}, {}, {}}), "");
    }
}

// Covers the choice between table and cards: by the user's preference, by the window's width, and
// after the window is widened again.
TEST_F(CommandePageTest, ARestaurantsOrdersInProgressOpenOnTheGridAndANarrowWindowKeepsTheCards) {
    const Boutique restaurant = shop("R1", "Restauration");
    putShop(restaurant);
    const Utilisateur grid = Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa"}, {"viewTypeCommande", "grid"}});
    const FixedSessionUserSource gridSession(grid);
    // The sources are built by hand, because this user prefers the grid while the fixture's page()
    // would use the shared session.
    CommandePageSources s{worldTill(world, gridSession), kitchen, stats, nullptr, {}, {}};
    Map map = CommandePageArgs{restaurant}.toMap();
    map.insert(ModuleArgs::proFormat, true);
    map.insert(ModuleArgs::openRestaurantOrders, true);
    CommandePage p(s, toasts, *CommandePageArgs::fromMap(map), nav);
    p.resize(renders::desktop);
    p.show();
    settle();
    ASSERT_NE(p.cardDelegate(), nullptr);
    // The tile width tells this grid from other card layouts.
    EXPECT_EQ(p.cardDelegate()->maxTileWidth(), 320);

    auto plain = page(shop("B1"), renders::desktop);
    EXPECT_NE(plain->rowDelegate(), nullptr);
    // Narrowing an open page must change its view at once, without opening it again.
    plain->resize(renders::phone);
    settle();
    EXPECT_NE(plain->cardDelegate(), nullptr) << plain->width() << "x" << plain->height() << " min " << plain->minimumSizeHint().width();
    plain->resize(renders::desktop);
    settle();
    EXPECT_NE(plain->cardDelegate(), nullptr) << "the cards stay until the view is toggled";
}

// A scanned order number selects the order and sets the filters to match. The order is three days
// old, so the period must follow the order's own day and not the current one.
TEST_F(CommandePageTest, AWedgeScanSelectsTheOrderAndNarrowsTheListToItsNumberAndDay) {
    const Boutique b = shop("B1");
    putShop(b);
    const QDateTime older = world.clock.now().addDays(-3);
    put("c1", orderMap(b, "2601120930", older));
    // Declared before the pages that receive a pointer to it, so it is destroyed after them.
    BarcodeWedgeFilter scanner(world.clock);
    auto p = page(b, renders::desktop, {}, {}, &scanner);
    // A true result means that a handler took the scan; the order itself is found a little later,
    // hence the wait.
    ASSERT_TRUE(scanner.wedge().dispatch("2601120930"));
    spin([&] { return p->state().selectedCommande().has_value(); });
    ASSERT_TRUE(p->state().selectedCommande());
    EXPECT_EQ(p->state().selectedCommande()->id, "c1");
    EXPECT_EQ(p->state().filters().chosen().terme, "2601120930");
    ASSERT_TRUE(p->state().filters().period());
    // Both ends of the period are the order's day, which makes a range of a single day.
    EXPECT_EQ(p->state().filters().period()->first, older.date());
    EXPECT_EQ(p->state().filters().period()->second, older.date());
    // The archive's copies take no scans.
    auto archive = page(b, renders::desktop, {{ModuleArgs::archiveId, "A1"}}, {}, &scanner);
    // With the first page gone and the archive still open, no handler may remain. This shows at
    // once that a closed page withdraws its handler and that the archive never added one.
    p.reset();
    settle();
    EXPECT_FALSE(scanner.wedge().anyCanHandle());
}

// Counts the reads behind each picker: none when the page opens, one at the first focus, and no
// more when the focus returns.
TEST_F(CommandePageTest, NoListIsReadUntilAPickerFirstTakesTheFocusAndThenOnlyOnce) {
    using Kind = OrderFilterPickers::Kind;
    const Boutique b = shop("B1");
    putShop(b);
    await(world.db().collection("clients").doc("K1").set(Map{{"nom", "Mamadou Diallo"}, {"telephone", "620000001"}, {"boutique", b.toJson()}}));
    auto p = page(b, renders::desktop);
    OrderFilterPickers& pickers = p->state().pickers();
    for (const Kind k : {Kind::client, Kind::caissier, Kind::produit}) EXPECT_EQ(pickers.reads(k), 0);
    auto* client = p->toolbar()->findChild<QLineEdit*>("clientPickerEdit");
    ASSERT_NE(client, nullptr);
    client->setFocus();
    settle(5);
    // Focus is lost and taken a second time, which would show a second read if the list were not
    // kept.
    client->clearFocus();
    client->setFocus();
    settle(5);
    EXPECT_EQ(pickers.reads(Kind::client), 1);
    EXPECT_EQ(pickers.reads(Kind::produit), 0);
    spin([&] { return pickers.loaded(Kind::client); });
    // Lower-case "mam" must find "Mamadou Diallo", and the label joins the name and the number in
    // brackets.
    const auto found = pickers.suggestions(Kind::client, "mam");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].label, "Mamadou Diallo (620000001)");
    EXPECT_EQ(found[0].id, "K1");
    // The desktop's filter sheet reads the products it offers, once.
    p->toolbar()->filterButton()->click();
    settle(5);
    EXPECT_EQ(pickers.reads(Kind::produit), 1);
    EXPECT_EQ(pickers.reads(Kind::caissier), 0) << "the cashiers are on the toolbar, not in that sheet";
}

// The filter sheet offers what the toolbar has no room for, so its fields and its count depend on
// whether the toolbar is the wide one. A cargo shop with an active site is used because it has
// both the shipping status and the storefront fields.
TEST_F(CommandePageTest, TheDesktopSheetHoldsWhatTheToolbarLacksAndCountsOnlyThat) {
    const Boutique cargo = shop("C1", "Entreprise de cargo", {{"site_web", Map{{"actif", true}}}});
    putShop(cargo);
    auto p = page(cargo, renders::desktop);
    settle();
    using F = CommandePageState::SheetField;
    // With true, the client, the cashier and the method are left out, being on the toolbar; with
    // false, the sheet holds these too, six fields against three.
    EXPECT_EQ(p->state().sheetFields(true), (std::vector<F>{F::produit, F::statutExpedition, F::vitrine}));
    EXPECT_EQ(p->state().sheetFields(false),
              (std::vector<F>{F::produit, F::client, F::caissier, F::methode, F::statutExpedition, F::vitrine}));
    p->state().filters().update([](OrderFilters& f) { f.client = "K1"; });
    // The client just set is on the wide toolbar, so the sheet there counts nothing. The other
    // sheet counts 2, the client and one filter that was already in force.
    EXPECT_EQ(p->state().sheetSubtitle(true), AppTranslations::tr("no_filter"));
    EXPECT_EQ(p->state().sheetSubtitle(false), "2 · " + AppTranslations::tr("filters_applied"));
    p->toolbar()->filterButton()->click();
    settle(5);
    QWidget* sheet = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == "orderFiltersSheet" && w->isVisible()) sheet = w;
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->findChild<QWidget*>("produitPicker"));
    EXPECT_TRUE(sheet->findChild<QWidget*>("sheetStatutExpedition"));
    EXPECT_TRUE(sheet->findChild<QWidget*>("sheetVitrine"));
    EXPECT_FALSE(sheet->findChild<QWidget*>("clientPicker"));
    EXPECT_FALSE(sheet->findChild<QWidget*>("sheetWholesale")) << "a cargo shop has no wholesale field";
    // A choice in the sheet redraws it: its subtitle counts the new filter.
    auto* combo = sheet->findChild<QComboBox*>("sheetStatutExpeditionCombo");
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    // Qt sends this signal when a user picks an entry, not when the index is set from code, so the
    // test sends it itself.
    emit combo->activated(1);
    settle(5);
    EXPECT_EQ(p->state().filters().chosen().statutExpedition, "en_transit");
    EXPECT_EQ(p->state().sheetSubtitle(true), "1 · " + AppTranslations::tr("filters_applied"));
    bool shown = false;
    // The label on screen is compared with the state's subtitle, to show that the open sheet was
    // redrawn and not just the state changed.
    for (QLabel* l : sheet->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == p->state().sheetSubtitle(true)) shown = true;
    EXPECT_TRUE(shown);
    // Clear-all, then the sheet closes in any way: the values stay.
    for (QPushButton* b : sheet->findChildren<QPushButton*>())
        if (b->objectName() == "clearAllFilters" && b->isVisible()) b->click();
    settle(5);
    // Clear-all empties the period too, although the period is not one of the sheet's fields.
    EXPECT_FALSE(p->state().filters().period());
    EXPECT_TRUE(p->state().filters().chosen().statutExpedition.isEmpty());
    ModalOverlay::closeTop();
    settle(5);
    // Once the sheet is closed its refresh callback must be empty, or a later filter change would
    // call into a sheet that is gone.
    EXPECT_FALSE(p->state().filterSheetRefresh);
}

}  // namespace
