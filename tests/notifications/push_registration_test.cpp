/*
 * Runs push registration against a fake messaging back end: get the system and messaging tokens,
 * save a document for the device, start the shop's alerts, and retry while no token comes.
 * Attempts wait on the world's fake clock, so tests start them in the background and then call
 * runOut, which moves time and lets the work proceed. Results are read from the stored token
 * documents, the fake's counters and the recorded toasts. dispose undoes a registration and also
 * serves as the teardown.
 */
#include "notifications_fixture.h"

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/offline_safe.h"
#include "notifications/boutique_fcm_service.h"
#include "platform/auth_service.h"

#include <gtest/gtest.h>

using namespace notifications_fixture;

namespace {

struct FakePush : PushMessaging {
    std::optional<QString> system = QStringLiteral("apns");
    std::optional<QString> token;
    int notSetFailures = 0;  // messaging-token tries that fail "apns-token-not-set" first
    int systemAsks = 0, messagingAsks = 0, deletions = 0;
    std::optional<PushMessage> launching;
    TokenHandler refresh;
    MessageHandler foreground, opened;
    int subscriptions = 0;

    QCoro::Task<void> requestPermission() override { co_return; }
    QCoro::Task<std::optional<QString>> systemPushToken() override {
        ++systemAsks;
        co_return system;
    }
    QCoro::Task<std::optional<QString>> messagingToken() override {
        // Counted before the failure, so a try that throws counts too: two failures and one
        // success make 3 asks.
        ++messagingAsks;
        if (notSetFailures > 0) {
            --notSetFailures;
            throw dorvik::Error(QStringLiteral("apns-token-not-set"), dorvik::kUnknownErrorKey);
        }
        co_return token;
    }
    QCoro::Task<std::optional<PushMessage>> initialMessage() override { co_return launching; }
    QCoro::Task<void> deleteToken() override {
        ++deletions;
        co_return;
    }
    // The comma operator stores the handler and then returns the raised count, which doubles as
    // the subscription id.
    int onTokenRefresh(TokenHandler h) override { return refresh = std::move(h), ++subscriptions; }
    int onForegroundMessage(MessageHandler h) override { return foreground = std::move(h), ++subscriptions; }
    int onMessageOpened(MessageHandler h) override { return opened = std::move(h), ++subscriptions; }
    // The id is ignored and the handler stays stored; just the count of open subscriptions goes
    // down.
    void unsubscribe(int) override { --subscriptions; }
};

class PushRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        declareApplicationIndexes(*w.world.local);
        uid = w.world.signUp();
        w.signIn(uid);
        fcm().setMessaging(push);
    }
    void TearDown() override { await(fcm().dispose()); }
    BoutiqueFcmService& fcm() { return *registration; }
    std::vector<docdb::DocumentSnapshot> tokens() {
        return await(w.world.db().collection(FcmTokenKeys::collection).get()).docs();
    }
    // Runs the attempt under way to its end on the fake clock.
    void runOut(int ms) {
        // Steps of 250 ms with a spin after each let a wait that is set only when the previous one
        // ends still fall due within one call; 3000 ms makes 12 steps. A length that is no
        // multiple of 250 is rounded up.
        for (int t = 0; t < ms; t += 250) {
            w.world.clock.advance(250);
            spin();
        }
    }

    NotificationsWorld w;
    std::shared_ptr<FakePush> push = std::make_shared<FakePush>();
    QString uid;
    // Declared after w and so destroyed before it, as it is built from w's world, session and
    // service.
    std::unique_ptr<BoutiqueFcmService> registration =
        std::make_unique<BoutiqueFcmService>(w.world.db(), w.world.guard(), w.world.clock, w.session, TestWorld::auth(), w.service);
};

TEST_F(PushRegistrationTest, ATokenIsSavedOnceForTheShopAndTheAlertsStart) {
    push->token = "abc";
    push->notSetFailures = 2;
    // Not awaited: the attempt waits on a clock that moves only in runOut below.
    runInBackground(fcm().initForCurrentUser());
    runInBackground(fcm().initForCurrentUser());  // a second screen shares the attempt
    runOut(3000);
    EXPECT_TRUE(fcm().succeeded());
    EXPECT_EQ(fcm().attempts(), 1);
    EXPECT_EQ(push->messagingAsks, 3);
    EXPECT_EQ(w.service.alertedShop(), "b1");
    auto docs = tokens();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].id(), "tok_756227931");
    EXPECT_EQ(docs[0].data().value("user_id").toString(), uid);
    EXPECT_EQ(docs[0].data().value("boutique_id").toString(), "b1");
    EXPECT_FALSE(docs[0].data().value("notify_orders_caisse").toBool());
    // The same token refreshed lands on the same document.
    push->refresh("abc");
    spin();
    EXPECT_EQ(tokens().size(), 1u);
    // One each for refreshed tokens, foreground messages and opened messages; subscribing again
    // for the second call would have made 6.
    EXPECT_EQ(push->subscriptions, 3);
}

TEST_F(PushRegistrationTest, WithoutATokenSixAttemptsFourSecondsApartThenNone) {
    push->system.reset();  // as on this desktop
    runInBackground(fcm().initForCurrentUser());
    // Each attempt asks the system 12 times, 500 ms apart, then waits 4 s for the next.
    for (int attempt = 1; attempt <= 6; ++attempt) {
        // 12 tries of 500 ms are 6000 ms, after which the attempt is spent. With the 4000 ms pause
        // a round takes 10 s, and six rounds give 6 * 12 = 72 asks.
        runOut(BoutiqueFcmService::kSystemTokenTries * BoutiqueFcmService::kSystemTokenWaitMs);
        EXPECT_EQ(fcm().attempts(), attempt);
        runOut(BoutiqueFcmService::kRetryMs);
    }
    // A minute would hold six more rounds, so the unchanged count shows that retrying has stopped.
    runOut(60000);
    EXPECT_EQ(fcm().attempts(), 6);
    EXPECT_EQ(push->systemAsks, 72);
    EXPECT_FALSE(fcm().succeeded());
    await(fcm().initForCurrentUser());  // no seventh until sign-out
    EXPECT_EQ(fcm().attempts(), 6);
    EXPECT_TRUE(tokens().empty());
}

TEST_F(PushRegistrationTest, DisposeDeletesOnlyThisDevicesDocument) {
    push->token = "abc";
    // Same user but another token: dispose has to go by this device's document, not by user_id.
    await(w.world.db().collection(FcmTokenKeys::collection).doc("tok_other").set(Map{{"user_id", uid}, {"token", "zz"}}));
    runInBackground(fcm().initForCurrentUser());
    runOut(2000);
    ASSERT_EQ(tokens().size(), 2u);
    await(fcm().dispose());
    // Time moves on after dispose to show that no pending wait registers the token again.
    runOut(3000);
    const auto left = tokens();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id(), "tok_other");
    EXPECT_EQ(push->deletions, 1);
    EXPECT_EQ(push->subscriptions, 0);
    EXPECT_EQ(fcm().attempts(), 0);
    EXPECT_TRUE(w.service.alertedShop().isEmpty());
}

TEST_F(PushRegistrationTest, PreferencesReachEveryTokenOfTheUserInOneBatch) {
    auto coll = w.world.db().collection(FcmTokenKeys::collection);
    await(coll.doc("tok_1").set(Map{{"user_id", uid}, {"notify_orders_site", true}}));
    await(coll.doc("tok_2").set(Map{{"user_id", uid}}));
    await(coll.doc("tok_3").set(Map{{"user_id", "someone else"}}));
    const auto before = await(w.world.local->readChanges({})).lastSequence;
    await(fcm().syncNotificationPrefs(OrderNotificationPrefs(false, true)));
    const auto page = await(w.world.local->readChanges({before, {}, 50}));
    // Two entries, for tok_1 and tok_2, that share an operation id mean one commit; tok_3 belongs
    // to another user and stays as it was.
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].operationId, page.entries[1].operationId);
    const auto one = await(coll.doc("tok_1").get()).data();
    EXPECT_FALSE(one.value("notify_orders_site").toBool());
    EXPECT_TRUE(one.value("notify_orders_caisse").toBool());
    EXPECT_FALSE(await(coll.doc("tok_3").get()).data().has("notify_orders_caisse"));
}

TEST_F(PushRegistrationTest, MessagesInFrontFollowTypeSourceAndPreferences) {
    push->token = "abc";
    runInBackground(fcm().initForCurrentUser());
    runOut(2000);
    ASSERT_TRUE(push->foreground);
    const auto message = [](Map data, QString body) {
        // Fills in new_order only where the caller gives no type of its own.
        data.insert("type", data.value("type", "new_order"));
        return PushMessage{data, QStringLiteral("Nouvelle commande #7"), body};
    };
    // The handler is called directly with no spin after it, so a toast has to be recorded before
    // it returns.
    push->foreground(message({{"source", " CAISSE "}}, "Awa \u2014 5 000 FG (Caisse)"));   // till order: off
    push->foreground(message({}, "Awa \u2014 5 000 FG (Caisse)"));                          // no source, no "(Site web)": till
    push->foreground(message({{"type", "stock"}}, "Awa \u2014 5 000 FG (Site web)"));      // other type
    push->foreground(message({{"numero_commande", "7"}}, "Awa \u2014 5 000 FG (Site web)")); // storefront
    ASSERT_EQ(w.ui.successes.size(), 1u);
    EXPECT_EQ(w.ui.successes[0].second, "Nouvelle commande #7");
    EXPECT_EQ(w.ui.successes[0].first, "Awa \u2014 5 000 FG (Site web)");

    // The changed preference counts for the next message, without registering again.
    w.signIn(uid, /*ordersCaisse=*/true);
    push->foreground(message({{"source", " CAISSE "}}, "Awa \u2014 5 000 FG (Caisse)"));
    EXPECT_EQ(w.ui.successes.size(), 2u);

    // An opened message without a shop does nothing.
    push->opened(message({{"commande_id", "c1"}}, QString()));
    spin();
    EXPECT_TRUE(w.ui.errors.empty());
    EXPECT_TRUE(w.ui.nav.pushes.empty());
}

}  // namespace
