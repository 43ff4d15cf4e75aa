/*
 * Drives the order-statistics back-fill against a local store and a clock moved by hand, checking
 * what each slice writes, where a stopped walk starts again and when a run does nothing. A walk
 * pauses on the clock between slices, so a test of more than one page has to advance kPauseMs
 * until the task is ready. Two client wrappers stand between the migration and the store: one
 * fails commits by document path, the other by count while recording the reads. The outcome is
 * read back from three places: the figures on the orders, the mark on the shop's document and the
 * per-enterprise state in the key-value store.
 */
#include "order_management/commandes_migration.h"

#include "app_indexes/application_indexes.h"
#include "docdb/forwarding_client.h"
#include "orders/commande.h"
#include "docdb/local_client.h"
#include "foundation/local_keys.h"
#include "orders/orders_fixture.h"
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
    // The refused value is a full document path such as "boutiques/S3", since it is compared with
    // each write's path as it stands.
    RefusingShopClient(std::shared_ptr<docdb::Client> inner, platform::Clock& clock, QString refused)
        : FaultyClient(std::move(inner), clock), refused_(std::move(refused)) {}
    // The whole batch is looked at before anything is passed on, so when a slice carries both
    // orders and the shop's mark, a refusal leaves none of them written.
    QCoro::Task<void> commit(std::vector<docdb::Write> writes, QString operationId) override {
        for (const auto& w : writes)
            if (w.path == refused_) throw docdb::Error("permission-denied", "refused");
        co_await FaultyClient::commit(std::move(writes), std::move(operationId));
    }

private:
    QString refused_;
};

// Stops a walk as a till shut down would: refuses the n-th commit (the slice never lands) or
// the n-th read of orders (the slices before it landed). Counts the orders it hands out and
// the largest page, and keeps every query on orders.
class StoppingClient : public docdb::ForwardingClient {
public:
    using ForwardingClient::ForwardingClient;
    int stopAtCommit = 0;  // 1-based; 0: never
    int stopAtOrderRead = 0;
    // Counts attempts, the refused one included, and seeding too when it goes through this client;
    // a test that wants the walk's commits alone resets it after addShop.
    int commits = 0;
    int orderReads = 0;
    // Adds up only the pages that came back: a read that is stopped raises orderReads but not
    // this.
    qsizetype ordersRead = 0;
    qsizetype largestPage = 0;
    std::vector<docdb::QuerySpec> orderQueries;

    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        // Reads of other collections pass through uncounted, so looking up shops never shifts
        // which read of orders is stopped.
        if (query.collectionPath != "commandes") co_return co_await inner_->getQuery(std::move(query), source);
        // Copied here because the query is moved away below; a stopped read is therefore recorded
        // as well.
        orderQueries.push_back(query);
        if (++orderReads == stopAtOrderRead) throw docdb::Error("unavailable", "stopped");
        docdb::QuerySnapshot page = co_await inner_->getQuery(std::move(query), source);
        ordersRead += page.size();
        largestPage = std::max(largestPage, page.size());
        co_return page;
    }
    QCoro::Task<void> commit(std::vector<docdb::Write> writes, QString operationId) override {
        // Equality, not a threshold: only the n-th commit fails and later ones go through. Nothing
        // of the refused batch reaches the inner client.
        if (++commits == stopAtCommit) throw docdb::Error("unavailable", "stopped");
        co_await inner_->commit(std::move(writes), std::move(operationId));
    }
};

class CommandesMigrationTest : public ::testing::Test {
protected:
    TestWorld world;
    const LocalSessionUserSource& session = world.session();
    // Built from world and session, so it must stay declared after them. Tests that put another
    // client under the world build their own migration afterwards instead of using this one.
    CommandesMigration migration{{world.db(), world.kv(), session, world.clock, world.guard()}};

    void SetUp() override {
        useSession(world);
        // Declared on the local store itself, beneath whatever client a test wraps round it.
        declareApplicationIndexes(*world.local);
        signInTo("E1");
        world.kv().write(LocalKeys::connected, true);
    }
    void signInTo(const QString& entreprise) {
        LocalSession::setSessionUser(world.kv(), 
            Utilisateur::fromJson("u1", Map{{"nom", "Awa"}, {"entreprise", Map{{"id", entreprise}, {"nom", entreprise}}}}));
    }
    // The same map serves as the shop's document and as the copy inside each order, which is what
    // lets the queries on boutique.id find a shop's orders.
    Map shopCopyOf(const QString& shop, const QString& entreprise) {
        return shopCopy(Map{{"id", shop}, {"entreprise", Map{{"id", entreprise}, {"nom", entreprise}}}});
    }
    // rightFrom/rightTo: the orders in [rightFrom, rightTo) already carry their right figures.
    void addShop(const QString& shop, int orders, const QString& entreprise = "E1", int rightFrom = 0, int rightTo = 0) {
        await(world.db().collection("boutiques").doc(shop).set(shopCopyOf(shop, entreprise)));
        docdb::WriteBatch batch = world.db().batch();
        for (int i = 0; i < orders; ++i) {
            // The second argument runs 2, 3, 4, 2 and so on, so neighbouring orders differ and
            // figures written to the wrong order can show up.
            Map o = order({line("p1", 2 + i % 3, 1500, 1000)}, Map{{"boutique", shopCopyOf(shop, entreprise)}});
            if (i >= rightFrom && i < rightTo) Commande::enrichDataWithDenormalizedStats(o, world.clock);
            // Four padded digits make document-id order the same as number order: S1_0002 sorts
            // before S1_0010. The cases that speak of the first orders depend on it.
            batch.set(world.db().collection("commandes").doc(QStringLiteral("%1_%2").arg(shop).arg(i, 4, 10, QChar('0'))), o);
            // Commits at 400 writes and again at the last order: 401 orders go out as 400 and 1.
            // With no orders the loop never runs and nothing is committed.
            if (batch.size() == 400 || i == orders - 1) {
                await(batch.commit());
                batch = world.db().batch();
            }
        }
    }
    // The figures of a shop's orders, in order.
    std::vector<std::pair<Value, Value>> figures(const QString& shop) {
        std::vector<std::pair<Value, Value>> out;
        // Sorted by document id so that two shops can be compared place by place: S0_0004 lines up
        // with R0_0004.
        const auto snap = await(world.db().collection("commandes").whereEqualTo("boutique.id", shop).orderBy(docdb::FieldPath::documentId()).get());
        for (const auto& d : snap.docs())
            out.emplace_back(d.data().value("benefice"), d.data().value("marge_caissier"));
        return out;
    }
    // Returns the raw value, not a bool, because the mark also takes values other than true, such
    // as false or a map.
    Value mark(const QString& shop) {
        return await(world.db().collection("boutiques").doc(shop).get()).data().value("commande_stats_denorm_migration");
    }
    // A one-shop walk to its end on the fake clock.
    Map walk(CommandesMigration& m, const QString& shop) {
        auto task = m.migrerChampBenefice(shop);
        while (!task.isReady()) world.clock.advance(CommandesMigration::kPauseMs);
        return await(std::move(task));
    }
    // Takes the result by value, so the caller's map keeps its details.
    static Map countsOf(Map r) {
        r.remove("details");
        return r;
    }
    // Tests only that both figures are present, not that they are right; figures() is there to
    // compare values.
    int migrated(const QString& shop) {
        int n = 0;
        const auto snap = await(world.db().collection("commandes").whereEqualTo("boutique.id", shop).get());
        for (const auto& d : snap.docs())
            if (d.data().contains("benefice") && d.data().contains("marge_caissier")) ++n;
        return n;
    }
    // Compared with exactly true, so a map left by an unfinished walk counts as not done.
    bool flagged(const QString& shop) {
        return await(world.db().collection("boutiques").doc(shop).get()).data().value("commande_stats_denorm_migration") == Value(true);
    }
    Map state(const QString& entreprise = "E1") {
        return world.kv().read(LocalKeys::migrationCmdStatsDenorm(entreprise)).toMap();
    }
    // Runs to the end on the fake clock; the number of pauses it took.
    int runCountingPauses(QCoro::Task<void> task) {
        int pauses = 0;
        // The limit of 100 keeps a walk that never ends from looping here for ever.
        while (!task.isReady() && pauses < 100) {
            EXPECT_EQ(world.clock.pendingTimers(), 1);
            // Stops one millisecond short, where the walk must still be waiting, then takes the
            // last one: this pins the pause to no less than kPauseMs, and a single pending timer
            // shows that just one walk is asleep.
            world.clock.advance(CommandesMigration::kPauseMs - 1);
            EXPECT_FALSE(task.isReady());
            world.clock.advance(1);
            ++pauses;
        }
        await(std::move(task));
        return pauses;
    }
};

}  // namespace

TEST_F(CommandesMigrationTest, PagesWithPausesBetweenHoldingAPageAtMost) {
    constexpr int kPage = CommandesMigration::kPageSize;
    auto reads = std::make_shared<StoppingClient>(world.local);
    world.useDatabase(reads);
    addShop("S1", 2 * kPage + 20);
    reads->commits = 0;
    CommandesMigration m{{world.db(), world.kv(), session, world.clock, world.guard()}};
    // 2 * kPage + 20 orders make slices of kPage, kPage and 20, with a pause between slices but
    // none after the last: two.
    EXPECT_EQ(runCountingPauses(m.runStartupStatsDenormalization()), 2);
    // Every read of orders is one page: what the walk holds does not grow with the shop.
    EXPECT_EQ(reads->ordersRead, 2 * kPage + 20);
    EXPECT_EQ(reads->largestPage, kPage);
    // The third page comes back short with 20 orders, and that ends the walk without a fourth,
    // empty read.
    ASSERT_EQ(reads->orderQueries.size(), 3u);
    for (const auto& q : reads->orderQueries) EXPECT_EQ(q.limit, std::optional<qint64>(kPage));
    // One commit per slice: its orders and the mark together.
    EXPECT_EQ(reads->commits, 3);
    EXPECT_EQ(migrated("S1"), 2 * kPage + 20);
    EXPECT_TRUE(flagged("S1"));
    EXPECT_EQ(state().value("complete"), Value(true));
    EXPECT_EQ(state().value("boutiques"), Value(Array{"S1"}));
}

TEST_F(CommandesMigrationTest, OneShopsResultAndOrdersAlreadyRightAreNotWritten) {
    constexpr int kPage = CommandesMigration::kPageSize;
    addShop("S1", 2 * kPage + 20);
    const Map r = walk(migration, "S1");
    EXPECT_EQ(r.value("success"), Value(true));
    EXPECT_EQ(r.value("total"), Value(2 * kPage + 20));
    EXPECT_EQ(r.value("lots"), Value(3));
    EXPECT_EQ(r.value("migrees"), Value(2 * kPage + 20));
    // No record per order: the result is the same size at any number of orders.
    EXPECT_EQ(r.value("details"), Value(Array{}));
    // A walk of its own, not the run's: it leaves the shop to be walked again.
    EXPECT_EQ(mark("S1"), Value(false));

    // Taken after the first walk. An unchanged sequence at the end shows that the second walk,
    // though it went through every order, wrote neither orders nor mark.
    const qint64 before = world.local->lastSequence();
    const Map again = walk(migration, "S1");
    EXPECT_EQ(again.value("deja_a_jour"), Value(2 * kPage + 20));
    EXPECT_EQ(again.value("migrees"), Value(0));
    EXPECT_EQ(world.local->lastSequence(), before);
}

TEST_F(CommandesMigrationTest, ASecondStartJoinsTheRunningOne) {
    // One page and ten more orders: two slices, so a single pause during which the second call can
    // arrive.
    addShop("S1", CommandesMigration::kPageSize + 10);
    auto first = migration.runStartupStatsDenormalization();
    auto second = migration.runStartupStatsDenormalization();
    EXPECT_FALSE(second.isReady());
    EXPECT_EQ(world.clock.pendingTimers(), 1);  // one walk, paused once
    world.clock.advance(CommandesMigration::kPauseMs);
    EXPECT_TRUE(first.isReady());
    EXPECT_TRUE(second.isReady());
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(migrated("S1"), CommandesMigration::kPageSize + 10);
}

// A walk stopped, then walked again on a till started anew, ends as the same walk never stopped
// would: the same counts, the same figures on every order, and the orders before the cursor
// not read again.
TEST_F(CommandesMigrationTest, AStoppedWalkResumesWhereItsLastSliceLanded) {
    constexpr int kPage = CommandesMigration::kPageSize;
    constexpr int kOrders = 3 * kPage + 7;
    struct Case {
        const char* what;
        int stopAtCommit;
        int stopAtOrderRead;
        int rightTo;            // the first orders already right
        qsizetype readAgain;    // orders the second walk reads
    };
    // 3 * kPage + 7 orders make four slices, the last of 7. When the first kPage orders are
    // already right, their slice commits nothing, so commit 1 belongs to the second slice;
    // refusing it leaves no cursor at all and the next walk reads all kOrders.
    const Case cases[] = {
        {"the second slice never lands", 2, 0, 0, kOrders - kPage},
        {"the third read fails after two slices landed", 0, 3, 0, kOrders - 2 * kPage},
        {"the first slice wrote nothing, so carried no mark", 1, 0, kPage, kOrders},
        {"the last slice never lands", 4, 0, 0, kOrders - 3 * kPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The index comes from the element's address, so c must remain a reference into the array.
        // Each case needs its own names because all of them share one store.
        const QString shop = QStringLiteral("S%1").arg(&c - cases), reference = QStringLiteral("R%1").arg(&c - cases);
        addShop(reference, kOrders, "E1", 0, c.rightTo);
        addShop(shop, kOrders, "E1", 0, c.rightTo);
        // An unbroken walk over identical orders gives the expected counts. The resumed walk must
        // match them while reading only part of the orders, so the counts of the slices that
        // landed have to outlive the stop together with the cursor.
        const Map expected = countsOf(walk(migration, reference));

        auto stopping = std::make_shared<StoppingClient>(world.local);
        stopping->stopAtCommit = c.stopAtCommit;
        stopping->stopAtOrderRead = c.stopAtOrderRead;
        // The stopping client is given to this migration alone; mark() and figures() go through
        // the world's own database and are neither counted nor stopped.
        CommandesMigration first{{docdb::Database(stopping), world.kv(), session, world.clock, world.guard()}};
        // The stop comes back as a result with success false, not as an exception out of walk().
        EXPECT_EQ(walk(first, shop).value("success"), Value(false));
        EXPECT_NE(mark(shop), Value(true)) << "a till that knows only true walks it again";

        auto reads = std::make_shared<StoppingClient>(world.local);
        // A new object holds nothing in memory from the first walk, so it can only resume from
        // what was stored.
        CommandesMigration again{{docdb::Database(reads), world.kv(), session, world.clock, world.guard()}};
        EXPECT_EQ(countsOf(walk(again, shop)), expected);
        EXPECT_EQ(reads->ordersRead, c.readAgain);
        EXPECT_EQ(figures(shop), figures(reference));
    }
}

// The mark of a till that keeps no cursor, or one this till cannot read, walks from the first
// order; true still means done.
TEST_F(CommandesMigrationTest, AMarkWithoutACursorWalksFromTheFirstOrder) {
    const Value marks[] = {Value(), Value(false), Value(Map{{"total", 40}, {"migrees", 40}}), Value(Map{{"apres", ""}})};
    for (const Value& m : marks) {
        const QString shop = QStringLiteral("S%1").arg(&m - marks);
        addShop(shop, CommandesMigration::kPageSize + 5);
        // The null entry writes nothing, leaving the shop as addShop stored it.
        if (!m.isNull()) await(world.db().collection("boutiques").doc(shop).update(Map{{"commande_stats_denorm_migration", m}}));
    }
    auto task = migration.runStartupStatsDenormalization();
    while (!task.isReady()) world.clock.advance(CommandesMigration::kPauseMs);
    await(std::move(task));
    // The bound is the number of entries in marks; a mark added there needs it raised here.
    for (int i = 0; i < 4; ++i) {
        const QString shop = QStringLiteral("S%1").arg(i);
        EXPECT_EQ(migrated(shop), CommandesMigration::kPageSize + 5) << shop.toStdString();
        EXPECT_TRUE(flagged(shop)) << shop.toStdString();
    }
}

TEST_F(CommandesMigrationTest, ThirtyMinutesPerEnterpriseAfterACompleteRun) {
    addShop("S1", 2);
    await(migration.runStartupStatsDenormalization());
    // Added with the clock unmoved since the complete run, so only the waiting time can keep this
    // shop from being walked.
    addShop("S2", 2);
    await(migration.runStartupStatsDenormalization());
    EXPECT_EQ(migrated("S2"), 0);  // within 30 minutes: nothing

    addShop("S9", 2, "E2");
    signInTo("E2");
    await(migration.runStartupStatsDenormalization());
    EXPECT_EQ(migrated("S9"), 2);  // another enterprise runs at once

    signInTo("E1");
    // 31 minutes is 1,860,000 ms, just past the limit.
    world.clock.advance(31 * 60 * 1000);
    await(migration.runStartupStatsDenormalization());
    EXPECT_EQ(migrated("S2"), 2);
}

TEST_F(CommandesMigrationTest, EnterpriseWithoutShopsIsCompleteButNotRemembered) {
    await(migration.runStartupStatsDenormalization());
    EXPECT_EQ(state().value("complete"), Value(true));
    EXPECT_EQ(state().value("boutiques"), Value(Array{}));
    // The clock has not moved since the empty run, so this shop is walked only because a run that
    // found no shops starts no waiting time.
    addShop("S1", 1);
    await(migration.runStartupStatsDenormalization());
    EXPECT_EQ(migrated("S1"), 1);
}

TEST_F(CommandesMigrationTest, AFlaggedShopIsSkippedAndListed) {
    addShop("S1", 1);
    await(world.db().collection("boutiques").doc("S1").update(Map{{"commande_stats_denorm_migration", true}}));
    // A done shop is skipped even when asked for by name, and it still joins the list of shops in
    // the enterprise's state.
    const Map r = await(migration.migrerChampBenefice("S1"));
    EXPECT_EQ(r.value("skipped"), Value(true));
    EXPECT_EQ(migrated("S1"), 0);
    EXPECT_EQ(state().value("boutiques"), Value(Array{"S1"}));
}

TEST_F(CommandesMigrationTest, WhenTheThirdOfFiveShopsFailsTheRestWaits) {
    // Seeded before the client is swapped: addShop writes boutiques/S3 itself and would be
    // refused.
    for (const char* s : {"S1", "S2", "S3", "S4", "S5"}) addShop(s, 3);
    world.useDatabase(std::make_shared<RefusingShopClient>(world.local, world.clock, "boutiques/S3"));
    CommandesMigration refused{{world.db(), world.kv(), session, world.clock, world.guard()}};
    // The refusal does not come out of the run as an exception; it shows only in the marks and the
    // state.
    await(refused.runStartupStatsDenormalization());
    EXPECT_TRUE(flagged("S1"));
    EXPECT_TRUE(flagged("S2"));
    EXPECT_FALSE(flagged("S3"));
    // Neither count can be negative, so a sum of zero means both shops were left alone.
    EXPECT_EQ(migrated("S4") + migrated("S5"), 0);
    EXPECT_FALSE(state().contains("complete"));
    EXPECT_EQ(state().value("boutiques"), Value(Array{"S1", "S2"}));
}
