#include "order_management/ui/commande_page.h"

#include "../order_management_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "foundation/write_guard_service.h"
#include "notifications/ui/notifications_routes.h"
#include "order_management/order_stats_cache.h"
#include "order_management/ui/order_management_routes.h"
#include "orders/order_list_filter_state.h"
#include "sale/sale_write.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_placeholder_page.h"
#include "support/render_check.h"
#include "support/test_sale_write.h"
#include "ui/pos_table_ui.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/route_table.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

class CommandePageTest : public OrderScreenTest {
protected:
    void SetUp() override {
        OrderScreenTest::SetUp();
        testui::installTheme();
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }
    void settle(int rounds = 20) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(50);
            QCoreApplication::processEvents();
        }
    }
    std::unique_ptr<CommandePage> page(const Boutique& b, QSize size, Map extra = {}, OrderListService::ArchiveLoader archive = {}) {
        Map map = CommandePageArgs{b}.toMap();
        for (const auto& [k, v] : extra) map.insert(k, v);
        auto p = std::make_unique<CommandePage>(sources(std::move(archive)), *CommandePageArgs::fromMap(map), nav);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    static QPushButton* dialogButton(const QString& text) {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* b = qobject_cast<QPushButton*>(w); b && b->isVisible() && b->text() == text) return b;
        return nullptr;
    }
};

TEST_F(CommandePageTest, ACommittedSaleShowsInTheOpenTableAndLeavesItWhenTrashedFromItsRow) {
    const Boutique b = shop("B1");
    putShop(b);
    auto p = page(b, renders::desktop);
    ASSERT_NE(p->rowDelegate(), nullptr) << "the table on a wide window";
    QListView* list = p->list();
    ASSERT_EQ(list->model()->rowCount(), 0);

    const SaleWrite writer(world.db(), TestWorld::kv(), world.clock, session, WriteGuardService::I());
    const SaleDraft d = oneLineSale(b, admin, world.clock.now());
    SaleWrite::Questions questions;
    const auto saved = await(writer.commit(d, questions));
    ASSERT_TRUE(saved);
    spin([&] { return list->model()->rowCount() == 1; });
    ASSERT_EQ(list->model()->rowCount(), 1);

    stats->put(OrderStatsCache::keyFor("B1", "today"), OrderStatsFigures{1});
    stats->put(OrderStatsCache::keyFor("B2", "today"), OrderStatsFigures{4});
    // The row's delete button: view, edit, delete.
    const QRect row = list->visualRect(list->model()->index(0, 0));
    const QList<QRect> squares = PosTableUi::actionRowRects(p->rowDelegate()->cells(row).last(), 3);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, squares[2].center());
    settle(5);
    QPushButton* confirm = dialogButton(AppTranslations::tr("delete"));
    ASSERT_NE(confirm, nullptr) << "the confirmation";
    confirm->click();
    spin([&] { return list && list->model() && list->model()->rowCount() == 0; });
    settle();
    QListView* after = p->list();
    EXPECT_EQ(after->model()->rowCount(), 0);
    EXPECT_TRUE(await(world.db().collection("commandes").doc(saved->orderId).get()).data().value("trashed").toBool());
    EXPECT_FALSE(stats->fresh(OrderStatsCache::keyFor("B1", "today")));
    EXPECT_TRUE(stats->fresh(OrderStatsCache::keyFor("B2", "today")));
}

TEST_F(CommandePageTest, TheNotificationsTapAndTheOrdersInProgressOpenTheRealScreen) {
    registerShellRoutes();
    registerNotificationRoutes();
    registerOrderManagementRoutes(sources());
    const Boutique restaurant = shop("R1", "Restauration");
    // As the notification service pushes it, and as the selling screen's button does.
    Map fromNotification = ModuleArgs::forShop(restaurant, false);
    fromNotification.insert(ModuleArgs::proFormat, false);
    fromNotification.insert(ModuleArgs::commandeId, "c1");
    const Map fromSelling{{ModuleArgs::boutique, restaurant.toJson()}, {ModuleArgs::proFormat, true},
                          {ModuleArgs::openRestaurantOrders, true}};
    for (const Map& args : {fromNotification, fromSelling}) {
        std::unique_ptr<QWidget> w(RouteTable::build(ModuleRoutes::commandes, args, nav));
        auto* screen = qobject_cast<CommandePage*>(w.get());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->state().args().enCours, args.value(ModuleArgs::openRestaurantOrders).toBool());
    }
}

TEST_F(CommandePageTest, ARestaurantsOrdersInProgressOpenOnTheGridAndANarrowWindowKeepsTheCards) {
    const Boutique restaurant = shop("R1", "Restauration");
    putShop(restaurant);
    const Utilisateur grid = Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa"}, {"viewTypeCommande", "grid"}});
    const FixedSessionUserSource gridSession(grid);
    CommandePageSources s{worldTill(world, gridSession), kitchen, stats, nullptr, {}, {}};
    Map map = CommandePageArgs{restaurant}.toMap();
    map.insert(ModuleArgs::proFormat, true);
    map.insert(ModuleArgs::openRestaurantOrders, true);
    CommandePage p(s, *CommandePageArgs::fromMap(map), nav);
    p.resize(renders::desktop);
    p.show();
    settle();
    ASSERT_NE(p.cardDelegate(), nullptr);
    EXPECT_EQ(p.cardDelegate()->maxTileWidth(), 320);

    auto plain = page(shop("B1"), renders::desktop);
    EXPECT_NE(plain->rowDelegate(), nullptr);
    plain->resize(renders::phone);
    settle();
    EXPECT_NE(plain->cardDelegate(), nullptr) << plain->width() << "x" << plain->height() << " min " << plain->minimumSizeHint().width();
    plain->resize(renders::desktop);
    settle();
    EXPECT_NE(plain->cardDelegate(), nullptr) << "the cards stay until the view is toggled";
}

}  // namespace
