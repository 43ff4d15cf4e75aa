/*
 * Checks how a till opens its daily cash session: which document id it takes, what it writes, and
 * what happens when reads or commits fail. A valid local mirror answers first, then today's stored
 * session is reused if open; otherwise a new session is written under the base id, or under a
 * suffixed id when the base is closed or unreadable. Commits finish in the background, so tests
 * advance the clock before they read documents. The faulty client counts calls and injects
 * failures and delays.
 */
#include "cash_world.h"

#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "support/wait_until.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::FaultyClient;
using docdb::Map;
using docdb::Value;

namespace {

class CaisseOpenTest : public ::testing::Test {
protected:
    TestWorld world{TestWorld::Options{.faulty = true}};
    CashDevice till() { return signedInTill(world); }
    Utilisateur user = makeUser("U1", "Awa");
    Boutique shop = makeShop("B1");
    const int today = Caisse::todayDateInt(world.clock);
    // Id of U1's first session of the day. A session opened over a closed one takes this id
    // followed by a suffix.
    const QString baseId = Caisse::dailySessionDocId("B1", today, "U1");

    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(user);
    }
    Map session(const QString& id) { return await(Caisse::find(id, till()).get()).data(); }
    void store(const QString& id, Map data) { await(Caisse::find(id, till()).set(data)); }
    // The opening time is fixed on the day before the clock's, so a test can tell a reused
    // session's figures from those of a new one.
    Map stored(int dateOnly, const Value& closedAt, qint64 initial = 0) {
        return Map{{"openedAt", "2026-01-14T08:00:00.000"}, {"date_only", dateOnly}, {"closedAt", closedAt},
                   {"initialAmount", initial}, {"boutique", shop.toJson()}, {"utilisateur", user.toJson(false)},
                   {"closingAmount", Value()}, {"transactions", Array{}}};
    }
    std::optional<QString> open(qint64 amount) { return open(amount, till()); }
    std::optional<QString> open(qint64 amount, CashDevice device) {
        return await(Caisse::openDailyCashRegister(shop, amount, std::move(device)));
    }
    // Lets background commits finish.
    void settle() { world.clock.advance(2000); }
};

}  // namespace

TEST_F(CaisseOpenTest, WithTodaysMirrorItNeitherReadsNorWrites) {
    // Only the mirror is seeded. No document has this id, so getting it back shows that the answer
    // came from the mirror.
    Caisse::updateLocalStorage(till(), "B1_U1_mirrored", today, shop, 500, QStringLiteral("t0"));
    // Counts restart here so that they cover the opening alone.
    world.faulty->resetCalls();
    EXPECT_EQ(open(1000), QStringLiteral("B1_U1_mirrored"));
    settle();
    for (auto kind : {FaultyClient::Kind::DocumentRead, FaultyClient::Kind::QueryRead, FaultyClient::Kind::Commit})
        EXPECT_EQ(world.faulty->calls(kind), 0);
}

TEST_F(CaisseOpenTest, FreshDayWritesTheBaseSessionAndTheMirror) {
    EXPECT_EQ(open(1000), baseId);
    settle();
    const Map s = session(baseId);
    // The list comparison is sensitive to order, so this fixes the order of the stored fields as
    // well as their names.
    EXPECT_EQ(s.keys(), (QStringList{"openedAt", "date_only", "closedAt", "initialAmount", "boutique", "utilisateur",
                                     "closingAmount", "transactions"}));
    EXPECT_EQ(s.value("initialAmount"), Value(1000));
    EXPECT_EQ(s.value("transactions"), Value(Array{}));
    EXPECT_EQ(s.value("openedAt"), Value("2026-01-15T10:00:00.000"));
    EXPECT_TRUE(Caisse::haveOpenCashRegister("B1", till()));
    EXPECT_EQ(world.kv().read(LocalKeys::caisseOpenedAt), Value("2026-01-15T10:00:00.000"));
}

TEST_F(CaisseOpenTest, TodaysStoredSessionIsReusedFromItsOwnFigures) {
    // 750 differs from the 1000 asked for below, so the mirror shows which of the two was kept.
    Map s = stored(today, Value(), 750);
    store(baseId, s);
    store("B1_U1_20260110", stored(20260110, Value()));
    EXPECT_EQ(open(1000), baseId);
    settle();
    EXPECT_EQ(world.kv().read(LocalKeys::caisseInitial), Value(750));
    EXPECT_EQ(world.kv().read(LocalKeys::caisseOpenedAt), Value("2026-01-14T08:00:00.000"));
    EXPECT_TRUE(session("B1_U1_20260110").value("closedAt").isNull());  // left open in this case
}

TEST_F(CaisseOpenTest, OverAClosedBaseItReopensAndAutoClosesEarlierSessionsInOneBatch) {
    // Today's base session is already closed, while one from 10 January is still open.
    store(baseId, stored(today, Value("2026-01-15T09:00:00.000")));
    store("B1_U1_20260110", stored(20260110, Value()));
    // Taken after the setup writes, so that the change log read below holds only what the opening
    // wrote.
    const qint64 before = world.local->lastSequence();

    const auto id = open(1000);
    settle();
    ASSERT_TRUE(id);
    // The new id is the base id, an underscore and eight lowercase hex digits, as in
    // B1_U1_20260115_0a1b2c3d.
    EXPECT_TRUE(QRegularExpression("^" + baseId + "_[0-9a-f]{8}$").match(*id).hasMatch()) << id->toStdString();
    const Map fresh = session(*id);
    const Map earlier = session("B1_U1_20260110");
    // The earlier session closes at the moment the new one opens. Nobody counted its cash, so its
    // closing amount stays null, and auto_closed tells it from a session closed by hand.
    EXPECT_EQ(earlier.value("closedAt"), fresh.value("openedAt"));
    EXPECT_TRUE(earlier.value("closingAmount").isNull());
    EXPECT_EQ(earlier.value("auto_closed"), Value(true));
    EXPECT_EQ(session(baseId).value("closedAt"), Value("2026-01-15T09:00:00.000"));  // never reopened

    const auto changes = await(world.local->readChanges(docdb::ChangeLogQuery{before}));
    // One change is the new session, the other the session closed automatically; the shared
    // operation id shows that a single commit carried both.
    ASSERT_EQ(changes.entries.size(), 2u);
    EXPECT_EQ(changes.entries[0].operationId, changes.entries[1].operationId);
}

TEST_F(CaisseOpenTest, UnreadableBaseTakesASuffixInsteadOfOverwriting) {
    store(baseId, stored(today, Value("2026-01-15T09:00:00.000")));  // closed on the other till
    const docdb::Error miss("unavailable", "Failed to get document from cache");
    world.faulty->failWith(FaultyClient::Kind::DocumentRead, miss);
    // Document reads and listeners both fail, so the opening cannot learn whether the base session
    // exists or is closed, and must not take its id for free.
    world.faulty->failWith(FaultyClient::Kind::Listen, miss);
    auto task = Caisse::openDailyCashRegister(shop, 1000, till());
    // Runs the fake clock until the opening finishes, so the await below gets a task that is
    // already done.
    ASSERT_TRUE(waitUntil(world.clock, 500, [&] { return task.isReady(); }, "the opened session"));
    const auto id = await(std::move(task));
    ASSERT_TRUE(id);
    EXPECT_TRUE(id->startsWith(baseId + "_")) << id->toStdString();
    settle();
    // Reads have to work again before the stored base session can be checked.
    world.faulty->clearFailure(FaultyClient::Kind::DocumentRead);
    EXPECT_EQ(session(baseId).value("closedAt"), Value("2026-01-15T09:00:00.000"));
}

// The same user's two tills open the day at once: the second one's write lands after the
// first already took a sale, and must not wipe it.
TEST_F(CaisseOpenTest, TwoTillsOpeningTheSameDayShareOneSession) {
    // Wraps the store the world already uses, so both tills share their data while the delay
    // applies to B's commits alone.
    auto slowClient = std::make_shared<FaultyClient>(world.local, world.clock);
    const CashDevice tillB = secondTill(slowClient, user, world.clock, world.guard());
    const CashDevice tillA = till();

    // Set before B opens, so that A can open and commit a sale while B's session write is still
    // pending.
    slowClient->setLatency(FaultyClient::Kind::Commit, 300);
    const auto idB = open(0, tillB);  // read nothing; its write is still on the way
    ASSERT_TRUE(idB);

    const auto idA = open(1000, tillA);
    EXPECT_EQ(idA, idB);
    LedgerBatch saleA(tillA.db, QStringLiteral("test"));
    ASSERT_TRUE(Caisse::queueTransactionInBatch(5000, saleA, "sale_A_main", "Vente", {}, {}, tillA));
    EXPECT_TRUE(await(saleA.commit(LedgerCommitter(world.guard()))));

    LedgerBatch saleB(tillB.db, QStringLiteral("test"));
    ASSERT_TRUE(Caisse::queueTransactionInBatch(3000, saleB, "sale_B_main", "Vente", {}, {}, tillB));
    // Left in the background because B's delayed commit needs the clock to move, which settle does
    // next.
    runInBackground(saleB.commit(LedgerCommitter(world.guard())).then([](bool) {}));
    settle();

    const Caisse c = *await(Caisse::read(*idA, tillA));
    ASSERT_EQ(c.transactions.size(), 2u);
    // Both sales must survive: 5000 + 3000 = 8000. The initial amount is read from the session, so
    // the test does not depend on whether A's 1000 or B's 0 was kept.
    EXPECT_EQ(c.expectedBalance(), c.initialAmount + 8000);
}

TEST_F(CaisseOpenTest, RefusedCommitsAreReportedUnderTheirTags) {
    // Only commits are refused; reads keep working.
    world.faulty->failWith(FaultyClient::Kind::Commit, docdb::Error("permission-denied", "refused"));
    ASSERT_TRUE(open(1000));  // never fails: the mirror stays as if it had landed
    settle();
    // The caller got an id all the same, so the guard's last error is where the refusal shows,
    // under the tag of the operation.
    EXPECT_EQ(world.guard().lastWriteError(), CaisseTags::openDaily);
    EXPECT_TRUE(Caisse::haveOpenCashRegister("B1", till()));

    // True says that there was a session to close, not that the commit was accepted.
    EXPECT_TRUE(await(Caisse::closeSession(500, till())));
    settle();
    EXPECT_EQ(world.guard().lastWriteError(), CaisseTags::closeSession);
    EXPECT_FALSE(Caisse::hasOpenSession(till()));  // cleared even though the commit failed
}
