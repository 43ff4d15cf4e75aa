/*
 * Runs CommandesMigration against a local database, a key-value store and a clock that moves only
 * when a test advances it. The fixture seeds shops and their orders. A run then adds benefice and
 * marge_caissier to the orders, flags each finished shop's document and records progress per
 * enterprise in the key-value store. The tests read all three places back. A run longer than one
 * chunk waits on a timer, so a test has to advance the clock before it can await the result.
 */
#include "orders/commandes_migration.h"

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/local_keys.h"
#include "orders_fixture.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "support/faulty_client.h"
#include "support/session_world.h"

#include <gtest/gtest.h>

using namespace orders_fixture;

namespace {

// Refuses every commit that touches one shop's document, as a server refusing that shop.
class RefusingShopClient : public docdb::FaultyClient {
public:
    RefusingShopClient(std::shared_ptr<docdb::Client> inner, platform::Clock& clock, QString refused)
        : FaultyClient(std::move(inner), clock), refused_(std::move(refused)) {}
    QCoro::Task<void> commit(std::vector<docdb::Write> writes, QString operationId) override {
        // The check comes before the inner commit, so a batch holding the refused path is rejected
        // whole, with any order writes it carries. The error reaches whoever awaits the task.
        for (const auto& w : writes)
            if (w.path == refused_) throw docdb::Error("permission-denied", "refused");
        co_await FaultyClient::commit(std::move(writes), std::move(operationId));
    }

private:
    // Full document path, such as "boutiques/S3", compared exactly with the path of each write.
    QString refused_;
};

class CommandesMigrationTest : public ::testing::Test {
protected:
    // Must stay the first member: session and migration are initialised from it, in declaration
    // order.
    TestWorld world;
    const LocalSessionUserSource& session = world.session();
    // Built before SetUp signs anyone in, and kept when a test changes enterprise, so it depends
    // on the user being looked up at each run.
    CommandesMigration migration{{world.db(), world.kv(), session, world.clock, world.guard()}};

    void SetUp() override {
        useSession(world);
        declareApplicationIndexes(*world.local);
        signInTo("E1");
        world.kv().write(LocalKeys::connected, true);
    }
    // Replaces the stored session user. The id stays "u1", so only the enterprise differs between
    // two calls.
    void signInTo(const QString& entreprise) {
        LocalSession::setSessionUser(world.kv(), 
            Utilisateur::fromJson("u1", Map{{"nom", "Awa"}, {"entreprise", Map{{"id", entreprise}, {"nom", entreprise}}}}));
    }
    Map shopCopyOf(const QString& shop, const QString& entreprise) {
        return shopCopy(Map{{"id", shop}, {"entreprise", Map{{"id", entreprise}, {"nom", entreprise}}}});
    }
    void addShop(const QString& shop, int orders, const QString& entreprise = "E1") {
        await(world.db().collection("boutiques").doc(shop).set(shopCopyOf(shop, entreprise)));
        // Numbers are padded to three digits, giving ids from "S1_000" to "S1_119" for 120 orders,
        // so that text order and number order agree. Each order also embeds the shop copy, whose
        // id is what migrated() queries.
        for (int i = 0; i < orders; ++i)
            await(world.db().collection("commandes").doc(QStringLiteral("%1_%2").arg(shop).arg(i, 3, 10, QChar('0')))
                      .set(order({line("p1", 2, 1500, 1000)}, Map{{"boutique", shopCopyOf(shop, entreprise)}})));
    }
    // Counts the orders that hold both fields and ignores their amounts; an order with only one of
    // them is not counted.
    int migrated(const QString& shop) {
        int n = 0;
        const auto snap = await(world.db().collection("commandes").whereEqualTo("boutique.id", shop).get());
        for (const auto& d : snap.docs())
            if (d.data().contains("benefice") && d.data().contains("marge_caissier")) ++n;
        return n;
    }
    bool flagged(const QString& shop) {
        return await(world.db().collection("boutiques").doc(shop).get()).data().value("commande_stats_denorm_migration") == Value(true);
    }
    Map state(const QString& entreprise = "E1") {
        return world.kv().read(LocalKeys::migrationCmdStatsDenorm(entreprise)).toMap();
    }
    // Runs to the end on the fake clock; the number of 500 ms pauses it took.
    int runCountingPauses(QCoro::Task<void> task) {
        int pauses = 0;
        // Each turn expects one pending timer, a task still waiting at 499 ms, and then the last
        // millisecond that lets it go on. The limit of 100 keeps a task that never finishes from
        // looping here forever.
        while (!task.isReady() && pauses < 100) {
            EXPECT_EQ(world.clock.pendingTimers(), 1);
            world.clock.advance(499);
            EXPECT_FALSE(task.isReady());
            world.clock.advance(1);
            ++pauses;
        }
        await(std::move(task));
        return pauses;
    }
};

}  // namespace

TEST_F(CommandesMigrationTest, ChunksOfFiftyWithPausesBetween) {
    addShop("S1", 120);
    // 120 orders make chunks of 50, 50 and 20. Pauses fall only between chunks, so there are two,
    // with none after the last.
    EXPECT_EQ(runCountingPauses(migration.runStartupStatsDenormalization()), 2);
    EXPECT_EQ(migrated("S1"), 120);
    EXPECT_TRUE(flagged("S1"));
    EXPECT_EQ(state().value("complete"), Value(true));
    EXPECT_EQ(state().value("boutiques"), Value(Array{"S1"}));
}

TEST_F(CommandesMigrationTest, OneShopsResultAndOrdersAlreadyRightAreNotWritten) {
    addShop("S1", 120);
    auto first = migration.migrerChampBenefice("S1");
    while (!first.isReady()) world.clock.advance(500);
    const Map r = await(std::move(first));
    EXPECT_EQ(r.value("success"), Value(true));
    EXPECT_EQ(r.value("total"), Value(120));
    EXPECT_EQ(r.value("lots"), Value(3));
    EXPECT_EQ(r.value("migrees"), Value(120));
    EXPECT_EQ(r.value("details").toArray().size(), 120u);

    // The sequence is noted after the first pass. If it is the same after the second, that pass
    // stored nothing at all, not even an identical copy of an order.
    const qint64 before = world.local->lastSequence();
    auto second = migration.migrerChampBenefice("S1");
    while (!second.isReady()) world.clock.advance(500);
    const Map again = await(std::move(second));
    EXPECT_EQ(again.value("deja_a_jour"), Value(120));
    EXPECT_EQ(again.value("migrees"), Value(0));
    EXPECT_EQ(world.local->lastSequence(), before);
}

TEST_F(CommandesMigrationTest, ASecondStartJoinsTheRunningOne) {
    addShop("S1", 60);
    auto first = migration.runStartupStatsDenormalization();
    auto second = migration.runStartupStatsDenormalization();
    // 60 orders make chunks of 50 and 10, so the first call is already waiting in its only pause
    // when the second arrives. A separate walk would have added a second timer.
    EXPECT_FALSE(second.isReady());
    EXPECT_EQ(world.clock.pendingTimers(), 1);  // one walk, paused once
    world.clock.advance(500);
    EXPECT_TRUE(first.isReady());
    EXPECT_TRUE(second.isReady());
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(migrated("S1"), 60);
}

TEST_F(CommandesMigrationTest, ThirtyMinutesPerEnterpriseAfterACompleteRun) {
    addShop("S1", 2);
    await(migration.runStartupStatsDenormalization());
    // S2 is added after E1's complete run and without moving the clock, so only the waiting time
    // can explain that its orders stay as they were.
    addShop("S2", 2);
    await(migration.runStartupStatsDenormalization());
    EXPECT_EQ(migrated("S2"), 0);  // within 30 minutes: nothing

    addShop("S9", 2, "E2");
    signInTo("E2");
    await(migration.runStartupStatsDenormalization());
    EXPECT_EQ(migrated("S9"), 2);  // another enterprise runs at once

    signInTo("E1");
    // 31 minutes, or 1,860,000 ms, is just past the limit. E2's run in between does not matter,
    // because the state is kept under a key for each enterprise.
    world.clock.advance(31 * 60 * 1000);
    await(migration.runStartupStatsDenormalization());
    EXPECT_EQ(migrated("S2"), 2);
}

TEST_F(CommandesMigrationTest, EnterpriseWithoutShopsIsCompleteButNotRemembered) {
    await(migration.runStartupStatsDenormalization());
    EXPECT_EQ(state().value("complete"), Value(true));
    EXPECT_EQ(state().value("boutiques"), Value(Array{}));
    // The clock has not moved since the empty run marked itself complete. That this shop is
    // migrated at once shows that a run without shops starts no waiting time.
    addShop("S1", 1);
    await(migration.runStartupStatsDenormalization());
    EXPECT_EQ(migrated("S1"), 1);
}

TEST_F(CommandesMigrationTest, AFlaggedShopIsSkippedAndListed) {
    addShop("S1", 1);
    // Only the flag is set; the order still lacks its fields. The flag alone decides, so the order
    // stays unmigrated while the shop is listed as done.
    await(world.db().collection("boutiques").doc("S1").update(Map{{"commande_stats_denorm_migration", true}}));
    const Map r = await(migration.migrerChampBenefice("S1"));
    EXPECT_EQ(r.value("skipped"), Value(true));
    EXPECT_EQ(migrated("S1"), 0);
    EXPECT_EQ(state().value("boutiques"), Value(Array{"S1"}));
}

TEST_F(CommandesMigrationTest, WhenTheThirdOfFiveShopsFailsTheRestWaits) {
    for (const char* s : {"S1", "S2", "S3", "S4", "S5"}) addShop(s, 3);
    // The swap has to follow the seeding, since writing boutiques/S3 through this client would be
    // refused. A new migration is then built so that it receives the refusing database.
    world.useDatabase(std::make_shared<RefusingShopClient>(world.local, world.clock, "boutiques/S3"));
    CommandesMigration refused{{world.db(), world.kv(), session, world.clock, world.guard()}};
    // Awaiting does not throw: the refusal of S3 ends the walk but stays inside the run. S1 and S2
    // keep their flags, and S4 and S5 are never reached.
    await(refused.runStartupStatsDenormalization());
    EXPECT_TRUE(flagged("S1"));
    EXPECT_TRUE(flagged("S2"));
    EXPECT_FALSE(flagged("S3"));
    EXPECT_EQ(migrated("S4") + migrated("S5"), 0);
    // The key is absent, not stored as false.
    EXPECT_FALSE(state().contains("complete"));
    EXPECT_EQ(state().value("boutiques"), Value(Array{"S1", "S2"}));
}
