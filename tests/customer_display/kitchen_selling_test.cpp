// The application's displays with the kitchen's real service beside the customer feed: what a
// restaurant's selling screen sends the kitchen and what it announces of it.
#include "selling/selling_world.h"

#include "customer_display/customer_display_live.h"
#include "customer_display/customer_display_service.h"
#include "customer_display/ui/customer_display_launcher.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "restaurant/kitchen_display_service.h"
#include "support/faulty_client.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace selling_fixture;

namespace {

// The cashier leaves while the commit is on its way.
QCoro::Task<bool> leaveThenCommit(std::function<void()> leave, docdb::WriteBatch batch) {
    // Even a zero timer waits for the event loop, so leave runs once the caller is suspended on
    // this task and not inside its call.
    QTimer t;
    t.setSingleShot(true);
    t.start(0);
    co_await qCoro(t).waitForTimeout();
    leave();
    // The batch was passed by value and lives in this coroutine's frame, so it survives the
    // controller that leave destroys.
    co_await batch.commit();
    co_return true;
}

// The World base is built before the members below, which take their storage folder, database,
// guard and clock from it.
class KitchenFromTheTill : public ::testing::Test, public World {
protected:
    explicit KitchenFromTheTill(TestWorld::Options o = {}) : World(o) {}
    void SetUp() override {
        shop = selling_fixture::makeShop("Restauration");
        storeShop();
        storeProduct(poulet);
        openCash();
        // The customer feed and the kitchen use the same storage and the same clock, so both sides
        // of the launcher share one folder and one time.
        displays_ = std::make_shared<CustomerDisplayWindowLauncher>(
            std::make_shared<CustomerDisplayService>(storage, std::make_shared<CustomerDisplayLive>(storage, world.clock), world.kv(),
                                                     world.clock, std::make_shared<NoCustomerDisplaySession>()),
            CustomerDisplayWindowLauncher::Seams{}, world.clock, kitchen);
    }
    // Waits for the start to finish, so the caller gets a controller that can already take items
    // and orders.
    std::unique_ptr<SellingController> started(SellingScreenHooks h) {
        auto c = std::make_unique<SellingController>(SellingArgs{shop}, nav, context(),
                                                     SellingNeighbours{ports, printing, displays_, sms}, std::move(h));
        await(c->startAndWait());
        return c;
    }
    void fill(SellingController& c) {
        await(c.addOrRemoveItemInCart(poulet, poulet.primaryConditionnement(), SellingController::CartChange{true, 2, false, false}));
    }
    // Reads the state again at each call, so a result kept earlier does not follow later changes.
    // Without a state it gives an empty array, and the size checks fail instead of an empty
    // optional being dereferenced.
    docdb::Array tickets() {
        const auto s = kitchen->readState();
        return s ? s->value("tickets").toArray() : docdb::Array();
    }
    // Gives an id only when there is exactly one order. None or two give an empty string, so the
    // checks on it also catch an order written twice.
    QString orderId() {
        const auto docs = await(world.db().collection("commandes").get()).docs();
        return docs.size() == 1 ? docs.front().id() : QString();
    }

    platform::DorvikSharedStorage storage{world.sharedFolder()};
    // The kitchen has a user of its own, apart from whoever is signed in at the till.
    FixedSessionUserSource kitchenUser{Utilisateur::fromJson("K1", selling_fixture::userMap("K1", "Chef"))};
    std::shared_ptr<KitchenDisplayService> kitchen =
        std::make_shared<KitchenDisplayService>(storage, world.db(), world.guard(), world.clock, kitchenUser, world.kv());
    std::shared_ptr<DisplayServices> displays_;
    const Produit poulet = produit("poulet", 5000, false, 0, {}, Map{{"passage_cuisine", true}});
};

// Builds the world with the faulty client, which the test can then make unreachable.
class KitchenOffline : public KitchenFromTheTill {
protected:
    KitchenOffline() : KitchenFromTheTill(TestWorld::Options{.faulty = true}) {}
};

}  // namespace

TEST_F(KitchenFromTheTill, ATicketTheKitchenMadeReadyIsAnnouncedOnce) {
    Utilisateur serveur = Utilisateur::fromJson("S1", selling_fixture::userMap("S1", "Moussa", QStringLiteral("Serveur")));
    signInAs(serveur);
    auto c = started(hooks());
    EXPECT_EQ(kitchen->listenedShopId(), "B1") << "the screen started the mirror";
    fill(*c);
    await(c->onOrderPress(false, true));  // an open order at the table
    const QString id = orderId();
    ASSERT_FALSE(id.isEmpty());
    settlePosted();
    ASSERT_EQ(tickets().size(), 1u);
    // Nothing sets a course here, and the ticket carries the order's own id without a suffix.
    EXPECT_EQ(tickets()[0].toMap().value("id").toString(), id);

    // One check runs while the ticket is not ready yet. This shows that a waiting ticket is not
    // announced and gives a check time to compare with later.
    world.clock.advance(KitchenReadyWatch::kPollMs);
    const qint64 before = c->kitchen().lastCheckMs();
    EXPECT_TRUE(topNotices.empty());
    kitchen->updateTicketStatus(id, "done");
    settlePosted();
    // The notice comes from the watch's next poll, so the clock has to move after the status has
    // changed.
    world.clock.advance(KitchenReadyWatch::kPollMs);
    ASSERT_EQ(topNotices.size(), 1u);
    EXPECT_EQ(topNotices[0].first, AppTranslations::tr("kitchen_ready_alert_title"));
    const QString numero = tickets()[0].toMap().value("numero").toString();
    EXPECT_EQ(topNotices[0].second, trParams("kitchen_ready_alert_order", {{"numero", numero}}));
    EXPECT_GT(c->kitchen().lastCheckMs(), before);
    // Made ready again later: told once per screen.
    kitchen->updateTicketStatus(id, "done");
    world.clock.advance(KitchenReadyWatch::kPollMs);
    EXPECT_EQ(topNotices.size(), 1u);
}

TEST_F(KitchenFromTheTill, ASaleCommittedAfterTheScreenClosedStillHasItsTicket) {
    // Declared before the hooks because the commit hook captures it by reference and resets it in
    // the middle of the sale.
    std::unique_ptr<SellingController> c;
    SellingScreenHooks h = hooks();
    h.commitBatch = [&](docdb::WriteBatch b, QString) { return leaveThenCommit([&] { c.reset(); }, std::move(b)); };
    c = started(h);
    fill(*c);
    payWith = {10000, "Espèces"};
    await(c->onOrderPress());
    // Confirms that the controller was gone before the ticket is looked for, so the ticket did not
    // need a living screen.
    EXPECT_FALSE(c);
    const QString id = orderId();
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(tickets().size(), 1u);
    EXPECT_EQ(tickets()[0].toMap().value("id").toString(), id);
}

TEST_F(KitchenOffline, TheKitchenRunsOnTheFileAndTheDatabaseCatchesUp) {
    SellingScreenHooks h = hooks();
    // The bounded commit answers yes once its wait is over with the batch still queued.
    h.commitBatch = [](docdb::WriteBatch b, QString) -> QCoro::Task<bool> {
        // Started without being awaited: the client is unreachable by then, and waiting for the
        // commit would hold up the sale.
        runInBackground(b.commit());
        co_return true;
    };
    auto c = started(h);
    // Cut off only after the start, so the screen loads its data normally and just the sale and
    // the kitchen work run offline.
    world.faulty->setReachable(false);
    fill(*c);
    payWith = {10000, "Espèces"};
    await(c->onOrderPress());
    const QString id = orderId();
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(tickets().size(), 1u) << "in the file at once";
    for (const char* status : {"preparing", "done"}) {
        kitchen->updateTicketStatus(id, status);
        // The status reaches the file some time after the call, and waiting here keeps "preparing"
        // and "done" in order.
        EXPECT_TRUE(waitUntil([&] { return tickets()[0].toMap().value("status").toString() == status; }, "the status in the file"));
    }
    // Without writes still in the queue, the catching up below would prove nothing.
    EXPECT_GT(world.faulty->pendingCommits(), 0);

    world.faulty->setReachable(true);
    ASSERT_TRUE(waitUntil([&] { return world.faulty->pendingCommits() == 0; }, "the queued writes sent"));
    // Asks the server, because a local copy could already show the status before it was sent.
    const docdb::DocumentSnapshot stored = await(world.db().collection("kitchen_tickets").doc(id).get(docdb::Source::Server));
    EXPECT_EQ(stored.data().value("status").toString(), "done");
    // The status changes went through without losing the ticket's line.
    EXPECT_EQ(stored.data().value("lines").toArray().size(), 1u);
    // The file is read again after the catch-up, to show that no older status came back over it.
    EXPECT_EQ(tickets()[0].toMap().value("status").toString(), "done");
}
