/*
 * Drives the notifications page and the bell with real widgets, going from notifications written
 * to the world's store to what the list, the button and the badge show, and back to the readers
 * stored after a click. The fixture holds the world, the service and a recording navigator, so a
 * tap is judged by the route it pushed. Calls to spin() stand between a write or a click and the
 * check of its effect, since the widgets catch up through the event loop. The locale is shared by
 * the whole process and is put back after each test.
 */
#include "../notifications_fixture.h"

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/app_translations.h"
#include "notifications/ui/notification_bell.h"
#include "notifications/ui/notifications_page.h"
#include "support/ui_theme_once.h"
#include "support/render_dir.h"

#include <QDir>
#include <QLayout>
#include <QListView>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace notifications_fixture;

namespace {

class NotificationsPageTest : public ::testing::Test {
protected:
    // The indexes are declared before a page or bell queries the store. u1 is the user whose
    // reading counts here: a notification with u1 among its readers is read, whoever else has seen
    // it.
    void SetUp() override {
        testui::installTheme();
        declareApplicationIndexes(*w.world.local);
        w.signIn("u1");
    }
    // Renders ends on the English locale; left that way, a later test comparing French text such
    // as "Nouvelle commande #A2" would fail.
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }
    static Boutique shop(const QString& id = "b1") {
        return Boutique::fromJson(id, Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "e1"}}}});
    }
    // The page is really shown, because isVisible() on its button stays false while the window is
    // hidden. The caller owns the page and must drop it before the fixture, whose service and
    // navigator it was given.
    std::unique_ptr<NotificationsPage> page(const QString& id, QSize size = {1280, 800}) {
        auto p = std::make_unique<NotificationsPage>(w.service, w.ui.nav, shop(id));
        p->resize(size);
        p->show();
        spin();
        return p;
    }
    // Negative minutes lie in the past: the clock stands at 10:00, so at(-5) is the 09:55 expected
    // in the date line.
    QDateTime at(int minutes) const { return w.world.clock.now().addSecs(60 * minutes); }
    NotificationsWorld w;
};

TEST_F(NotificationsPageTest, ListsNewestFirstAndMarkAllDisappearsWithTheLastUnread) {
    auto p = page("b1");
    EXPECT_EQ(p->shownState(), "empty");
    EXPECT_FALSE(p->markAllButton()->isVisible());

    // For u1 only A2 is unread, so one click on the button must leave nothing to mark and hide it.
    w.put("A1", "storefront", at(-10), {"u1"});
    w.put("A2", "caisse", at(-5), {"u2"});  // read by another user only
    spin();
    EXPECT_EQ(p->shownState(), "list");
    auto* model = p->list()->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Nouvelle commande #A2");
    EXPECT_EQ(model->index(0, 0).data(NotificationListModel::DateRole).toString(), "15/01/2026 09:55");
    EXPECT_FALSE(model->index(1, 0).data(NotificationListModel::UnreadRole).toBool());
    // The query reads dated notifications only (the back end always dates them); an undated
    // one would show no date line.
    EXPECT_TRUE(NotificationListModel::dateLine(BoutiqueNotification()).isEmpty());
    EXPECT_TRUE(p->markAllButton()->isVisible());

    p->markAllButton()->click();
    spin();
    EXPECT_FALSE(p->markAllButton()->isVisible());
    EXPECT_FALSE(model->index(0, 0).data(NotificationListModel::UnreadRole).toBool());
    // Marking read appends u1 and keeps u2, who had read it before.
    EXPECT_EQ(w.readers("A2"), QStringList({"u2", "u1"}));
}

TEST_F(NotificationsPageTest, ATapMarksReadAndOpensTheOrder) {
    LocalSession::setFavorisStore(TestWorld::kv(), shop(), true);
    // The document id c-A1 differs from the order number A1, so the check on commande_id tells
    // which of the two the tap passes on.
    await(w.world.db().collection("commandes").doc("c-A1").set(Map{{"numero_commande", "A1"}}));
    w.put("A1", "storefront", at(-1));
    auto p = page("b1");
    // The signal below is raised directly, without a mouse position; this rectangle shows that the
    // row also has an area to tap. It is taken before the tap can change the page.
    const QRect first = p->list()->visualRect(p->list()->model()->index(0, 0));
    QMetaObject::invokeMethod(p->list(), "clicked", Q_ARG(QModelIndex, p->list()->model()->index(0, 0)));
    spin();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(w.readers("A1"), QStringList({"u1"}));
    ASSERT_EQ(w.ui.nav.pushes.size(), 1u);
    EXPECT_EQ(w.ui.nav.pushes[0].second.value("commande_id").toString(), "c-A1");
}

// Here the button is not built at all and the accessor gives null, whereas a shop with an empty
// list has a button that is merely hidden.
TEST_F(NotificationsPageTest, AShopWithoutIdShowsOnlyTheNoStoreText) {
    auto p = page("");
    EXPECT_EQ(p->shownState(), "no_store");
    EXPECT_FALSE(p->markAllButton());
}

TEST_F(NotificationsPageTest, TheBellCountsTheUnreadOfTheUsersShop) {
    NotificationBell bell(w.service);  // no shop given: the user's own
    spin();
    EXPECT_EQ(bell.state().shopId(), "b1");
    EXPECT_EQ(bell.state().badge(), "");
    // Nine is the last count shown as a number; the tenth, N9, turns the badge into "9+" although
    // it is older than the others.
    for (int i = 0; i < 9; ++i) w.put(QString("N%1").arg(i), "storefront", at(-i));
    spin();
    EXPECT_EQ(bell.state().badge(), "9");
    w.put("N9", "storefront", at(-20));
    spin();
    EXPECT_EQ(bell.state().badge(), "9+");
    EXPECT_EQ(bell.toolTip(), "Notifications");

    // A user whose shop has no id: no badge, and a tap still opens the favourite shop's page.
    LocalSession::setSessionUser(w.world.kv(), Utilisateur::fromJson("u3", Map{{"nom", "Ali"}}));
    LocalSession::setFavorisStore(TestWorld::kv(), shop(), true);
    NotificationBell plain(w.service);
    // Read without a spin(): the missing shop id is already known once the bell is constructed.
    EXPECT_TRUE(plain.state().shopId().isEmpty());
    EXPECT_TRUE(plain.toolTip().isEmpty());
    plain.click();
    // The first bell was never clicked, so the single push is this one's.
    ASSERT_EQ(w.ui.nav.pushes.size(), 1u);
    EXPECT_EQ(w.ui.nav.pushes[0].first, NotificationRoutes::page);
}

// Saves pictures at a wide and a narrow size in both locales. It fails only when a picture cannot
// be saved; the pixels are not compared.
TEST_F(NotificationsPageTest, Renders) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto empty = page("b-empty", size);
            EXPECT_TRUE(empty->grab().save(renders::renderDir("notifications") + "/empty_" + tag + ".png"));
        }
    }
    w.put("A7", "storefront", at(-3));
    w.put("A6", "caisse", at(-30), {"u1"});
    await(w.world.db().collection("boutique_notifications").doc("A7").update(
        Map{{"body", "Dov Aruvev \u2014 250 000 FG (Site web)"}}));
    // Eleven older rows, from 100 to 110 minutes back, join A7 and A6 to make a list of thirteen,
    // with A6 as the read one.
    for (int i = 0; i < 11; ++i) w.put(QString("B%1").arg(i), "storefront", at(-100 - i));
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page("b1", size);
            // The layout gives the bell a parent inside the page, so the page deletes it and the
            // plain new does not leak.
            auto* bell = new NotificationBell(w.service, shop());
            p->findChild<QToolButton*>("markAllRead")->parentWidget()->layout()->addWidget(bell);
            spin();
            EXPECT_TRUE(p->grab().save(renders::renderDir("notifications") + "/list_" + tag + ".png"));
        }
    }
}

}  // namespace
