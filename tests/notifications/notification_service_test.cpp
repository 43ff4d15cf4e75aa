/*
 * Drives the notification service over a local document store and a fake clock, and reads what it
 * did from recorded toasts, pushed routes and stored read marks. Tests write notifications with
 * w.put, let posted work run with spin, then look at w.ui. The alerts need a spin right after
 * startRealtimeAlerts, since whatever the first list holds counts as old. Marking in bulk is
 * checked through the store's change log, and opening an order through the arguments handed to the
 * navigator.
 */
#include "notifications_fixture.h"

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "orders/commande_keys.h"
#include "session/local_session.h"
#include "shell/shell_routes.h"

#include <gtest/gtest.h>

using namespace notifications_fixture;

namespace {

class NotificationServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        declareApplicationIndexes(*w.world.local);
        w.signIn("u1");
    }
    BoutiqueNotificationService& service() { return w.service; }
    QDateTime at(int minutes) const { return w.world.clock.now().addSecs(60 * minutes); }
    NotificationsWorld w;
};

TEST_F(NotificationServiceTest, AlertsToastOnlyWhatArrivesAfterTheFirstList) {
    w.put("A1", "storefront", at(-5));
    service().startRealtimeAlerts("b1");
    spin();
    // primed() is true once the first list has been taken in; A1 belonged to that list, so it is
    // remembered without a toast.
    EXPECT_TRUE(service().primed());
    EXPECT_TRUE(w.ui.successes.empty());

    w.put("A2", "storefront", at(1));
    spin();
    ASSERT_EQ(w.ui.successes.size(), 1u);
    EXPECT_EQ(w.ui.successes[0].second, "Nouvelle commande #A2");
    // Another list (a read mark) toasts nothing again; a second start keeps the seen ids.
    service().markAsRead(BoutiqueNotification::fromMap("A2", {}));
    service().startRealtimeAlerts("b1");
    spin();
    EXPECT_EQ(w.ui.successes.size(), 1u);
    // A1 from the first list and A2 from the toast: neither the list sent again nor the second
    // start added or dropped an id.
    EXPECT_EQ(service().seenCount(), 2);
}

TEST_F(NotificationServiceTest, AlertsFollowThePreferencesAndTheScreen) {
    service().startRealtimeAlerts("b1");
    spin();
    w.put("T1", "caisse", at(1));  // a till order: off by default
    spin();
    EXPECT_TRUE(w.ui.successes.empty());

    w.ui.screen = false;
    w.put("S1", "storefront", at(2));  // seen without a screen: never shown later
    spin();
    w.ui.screen = true;
    // Signing in again replaces the stored preferences while the alerts keep running, and T2
    // toasts without a new start. T1 and S1 are not caught up on, which leaves one toast.
    w.signIn("u1", /*ordersCaisse=*/true);
    w.put("T2", "caisse", at(3));
    spin();
    ASSERT_EQ(w.ui.successes.size(), 1u);
    EXPECT_EQ(w.ui.successes[0].second, "Nouvelle commande #T2");
}

TEST(NotificationAlerts, ResumeAfterAStreamErrorWithoutOldToasts) {
    NotificationsWorld w(/*faulty=*/true);
    declareApplicationIndexes(*w.world.local);
    w.signIn("u1");
    auto& service = w.service;
    const QDateTime now = w.world.clock.now();
    w.put("A1", "storefront", now.addSecs(-300));
    service.startRealtimeAlerts("b1");
    spin();
    // The failure ends the active listener; the service then waits kAlertRestartMs on the world's
    // clock before it listens again, and A2 is written into that gap.
    w.world.faulty->failActiveListeners(docdb::Error(docdb::Code::Unavailable, "stream lost"));
    spin();
    EXPECT_FALSE(service.alertsListening());
    w.put("A2", "storefront", now.addSecs(60));
    // Starting again for the same shop while the restart is pending changes nothing.
    service.startRealtimeAlerts("b1");
    EXPECT_FALSE(service.alertsListening());
    w.world.clock.advance(BoutiqueNotificationService::kAlertRestartMs);
    spin();
    EXPECT_TRUE(service.alertsListening());
    w.put("A3", "storefront", now.addSecs(120));
    spin();
    QStringList titles;
    for (const auto& s : w.ui.successes) titles << s.second;
    // A2 arrived while the listener was down: it is new; A1 is not toasted again.
    EXPECT_EQ(titles, QStringList({"Nouvelle commande #A2", "Nouvelle commande #A3"}));
}

TEST_F(NotificationServiceTest, MarkAllBatchesOnlyTheUnreadAndKeepsOtherReaders) {
    w.put("A1", "storefront", at(-3), {"u2"});
    w.put("A2", "storefront", at(-2), {"u1"});
    w.put("A3", "storefront", std::nullopt);
    // Taken after the three writes above, so the page read later holds just what markAllAsRead
    // committed.
    const auto before = await(w.world.local->readChanges({})).lastSequence;
    std::vector<BoutiqueNotification> list;
    for (const QString id : {"A1", "A2", "A3"})
        list.push_back(BoutiqueNotification::fromDoc(await(w.world.db().doc("boutique_notifications/" + id).get())));
    await(service().markAllAsRead(list));
    const auto page = await(w.world.local->readChanges({before, {}, 50}));
    EXPECT_EQ(page.entries.size(), 2u);  // A1 and A3, in one commit
    EXPECT_EQ(page.entries.front().operationId, page.entries.back().operationId);
    // u1 is added behind u2 rather than replacing the list, and A2, which u1 had already read,
    // gets no second entry.
    EXPECT_EQ(w.readers("A1"), QStringList({"u2", "u1"}));
    EXPECT_EQ(w.readers("A2"), QStringList({"u1"}));
}

TEST_F(NotificationServiceTest, TapOpensTheOrderFromTheLocalCopyOffline) {
    Boutique shop = Boutique::fromJson("b1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "e1"}}}});
    // Shop and order are both stored before the network goes off, so the tap has to work from
    // local data. It also marks A1 as read by u1 and carries pro_format from the order into the
    // route arguments.
    LocalSession::setFavorisStore(TestWorld::kv(), shop, true);
    await(w.world.db().collection(CommandeKeys::collection).doc("c-A1").set(Map{{"numero_commande", "A1"}, {"pro_format", true}}));
    w.put("A1", "storefront", at(-1));
    await(w.world.db().disableNetwork());
    const auto n = BoutiqueNotification::fromDoc(await(w.world.db().doc("boutique_notifications/A1").get()));
    await(service().openOrderNotification("b1", "c-A1", n));
    EXPECT_EQ(w.readers("A1"), QStringList({"u1"}));
    ASSERT_EQ(w.ui.nav.pushes.size(), 1u);
    EXPECT_EQ(w.ui.nav.pushes[0].first, ModuleRoutes::commandes);
    EXPECT_TRUE(w.ui.nav.pushes[0].second.value(ModuleArgs::proFormat).toBool());
    EXPECT_EQ(w.ui.nav.pushes[0].second.value(ModuleArgs::commandeId).toString(), "c-A1");
    EXPECT_TRUE(w.ui.errors.empty());
    await(w.world.db().enableNetwork());
}

TEST_F(NotificationServiceTest, AGoneOrderOrNoShopEndsInTheNotFoundToast) {
    await(service().openOrderNotification("elsewhere", "c-x"));  // no shop at all
    // Storing b1 first lets the next call get past the shop, so that one fails on the missing
    // order instead.
    LocalSession::setFavorisStore(TestWorld::kv(), Boutique::fromJson("b1", Map{{"nom", "K"}, {"entreprise", Map{{"id", "e1"}}}}), true);
    await(service().openOrderNotification("b1", "gone"));
    ASSERT_EQ(w.ui.errors.size(), 2u);
    EXPECT_EQ(w.ui.errors[0].first, "Commande introuvable ou supprimée.");
    EXPECT_EQ(w.ui.errors[1].second, "Notifications");
    EXPECT_TRUE(w.ui.nav.pushes.empty());

    service().openNotificationsPage();
    ASSERT_EQ(w.ui.nav.pushes.size(), 1u);
    EXPECT_EQ(w.ui.nav.pushes[0].first, NotificationRoutes::page);
}

}  // namespace
