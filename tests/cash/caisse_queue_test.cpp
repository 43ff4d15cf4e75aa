/*
 * Checks how cash transactions are queued into a ledger batch, which session a dated transaction
 * goes to, and how closing and the live watch behave. Queueing only adds to the batch and reports
 * whether a session was found; storing waits for the batch's commit. Without an explicit session
 * id the till's local mirror supplies it, so a session has to be opened first. Once that session
 * is closed, on this till or another, sales are refused until a new opening.
 */
#include "cash_world.h"

#include "cash/caisse_watch.h"
#include "foundation/offline_safe.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

class CaisseQueueTest : public ::testing::Test {
protected:
    TestWorld world;
    CashDevice till() { return signedInTill(world); }
    Utilisateur user = makeUser("U1", "Awa");
    Boutique shop = makeShop("B1");
    const int today = Caisse::todayDateInt(world.clock);

    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(user);
    }
    Map session(const QString& id) { return await(Caisse::find(id, till()).get()).data(); }
    // Stores a bare session directly. A null closedAt makes it open, and the user id also serves
    // as the user's name.
    void store(const QString& id, const QString& userId, const Value& closedAt, int dateOnly) {
        await(Caisse::find(id, till()).set(Map{{"date_only", dateOnly}, {"closedAt", closedAt}, {"initialAmount", 0},
                                       {"boutique", shop.toJson()}, {"utilisateur", userMap(userId, userId)},
                                       {"transactions", Array{}}}));
    }
    void settle() { world.clock.advance(2000); }
};

}  // namespace

TEST_F(CaisseQueueTest, WithoutSessionIdNothingIsQueued) {
    LedgerBatch batch(world.db(), QStringLiteral("test"));
    // No session id is given and the mirror is empty, so the call must return false and leave the
    // batch as it was.
    EXPECT_FALSE(Caisse::queueTransactionInBatch(500, batch, "sale_1_main", "Vente", {}, {}, till()));
    EXPECT_EQ(batch.size(), 0);
}

TEST_F(CaisseQueueTest, ATransactionQueuedTwiceIsStoredOnce) {
    const auto id = await(Caisse::openDailyCashRegister(shop, 1000, till()));
    ASSERT_TRUE(id);
    settle();
    const QDateTime at = world.clock.now();
    // Both rounds use the same id, amount and time, like a sale that is replayed. The second
    // commit must succeed yet add nothing.
    for (int i = 0; i < 2; ++i) {
        LedgerBatch batch(world.db(), QStringLiteral("test"));
        ASSERT_TRUE(Caisse::queueTransactionInBatch(500, batch, "sale_1_main", "Vente", {}, at, till()));
        EXPECT_TRUE(await(batch.commit(LedgerCommitter(world.guard()))));
    }
    const Caisse c = *await(Caisse::read(*id, till()));
    ASSERT_EQ(c.transactions.size(), 1u);
    // 1000 at the opening plus 500 once; counting the replay would give 2000.
    EXPECT_EQ(c.expectedBalance(), 1500);
}

TEST_F(CaisseQueueTest, DaySessionPrefersTheCashierThenAnyOpenOne) {
    const QDate d = world.clock.now().date().addDays(-2);
    // Plain subtraction on the date integer works because the clock stands in mid-month: 20260115
    // - 2 = 20260113. It would not give a valid day across the start of a month.
    const int dayInt = Caisse::todayDateInt(world.clock) - 2;
    // A's session of that day is closed and B's is still open.
    store(Caisse::dailySessionDocId("B1", dayInt, "A"), "A", Value("2026-01-13T18:00:00.000"), dayInt);
    store(Caisse::dailySessionDocId("B1", dayInt, "B"), "B", Value(), dayInt);
    struct Case {
        std::optional<QString> preferred;
        QString expected;
    };
    // A is given their own session even though it is closed. C has none that day and falls back to
    // the open one, B's, as does a call without a preferred cashier.
    const Case cases[] = {{"A", Caisse::dailySessionDocId("B1", dayInt, "A")},
                          {"C", Caisse::dailySessionDocId("B1", dayInt, "B")},
                          {std::nullopt, Caisse::dailySessionDocId("B1", dayInt, "B")}};
    for (const auto& c : cases)
        EXPECT_EQ(await(Caisse::resolveCaisseIdForDate("B1", d, c.preferred, till())), c.expected)
            << c.preferred.value_or("<none>").toStdString();
    // The day before holds no session at all, so even a preferred cashier resolves to none.
    EXPECT_EQ(await(Caisse::resolveCaisseIdForDate("B1", d.addDays(-1), QStringLiteral("A"), till())), std::nullopt);

    LedgerBatch batch(world.db(), QStringLiteral("test"));
    // With no session to receive it, a transaction for that date is refused and the batch stays
    // empty.
    EXPECT_FALSE(await(Caisse::queueTransactionForDateInBatch(-300, batch, shop, d.addDays(-1), world.clock.now(),
                                                              "trash_x_0", "Annulation", {}, till())));
    EXPECT_EQ(batch.size(), 0);
}

TEST_F(CaisseQueueTest, CloseWritesTheCountAndClearsTheMirror) {
    // Nothing is open yet, so closing has no session to act on and returns false.
    EXPECT_FALSE(await(Caisse::closeSession(100, till())));
    const auto id = await(Caisse::openDailyCashRegister(shop, 1000, till()));
    settle();
    EXPECT_TRUE(await(Caisse::closeSession(1200, till())));
    settle();
    EXPECT_EQ(session(*id).value("closingAmount"), Value(1200));
    EXPECT_FALSE(session(*id).value("closedAt").isNull());
    EXPECT_FALSE(Caisse::hasOpenSession(till()));
}

TEST_F(CaisseQueueTest, LoadFallsBackToTheMirrorWhenTheCacheLacksTheSession) {
    // The mirror names a session that was never stored, as when the local cache lacks the
    // document.
    Caisse::updateLocalStorage(till(), "B1_U1_absent", today, shop, 800, QStringLiteral("t0"));
    const auto c = await(Caisse::loadOpenSession(shop, till()));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->id, QStringLiteral("B1_U1_absent"));
    // The amount can only come from the mirror, which holds no transactions, hence the empty list
    // below.
    EXPECT_EQ(c->initialAmount, 800);
    EXPECT_TRUE(c->transactions.empty());
}

// Till B closes the session both tills had open: A's watch ends on none and A must open
// again before its next sale.
TEST_F(CaisseQueueTest, SessionClosedOnAnotherTillStopsTakingSales) {
    // A second till of the same user, on the same store.
    const CashDevice tillB = secondTill(world.local, user, world.clock, world.guard());
    const auto id = await(Caisse::openDailyCashRegister(shop, 1000, till()));
    settle();
    // B joins the session A opened: it gets the same id, and its own amount of 0 starts no new
    // one.
    ASSERT_EQ(await(Caisse::openDailyCashRegister(shop, 0, tillB)), id);

    // Declared before the watch and so destroyed after it: the callback writes here by reference
    // for as long as the watch lives.
    std::vector<std::optional<QString>> seen;
    auto watch = Caisse::watchOpenSession(shop, [&](const std::optional<Caisse>& c) {
        seen.push_back(c ? std::optional<QString>(c->id) : std::nullopt);
    }, {}, till());
    settle();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), id);

    ASSERT_TRUE(await(Caisse::closeSession(1000, tillB)));
    settle();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::nullopt);
    EXPECT_FALSE(Caisse::haveOpenCashRegister("B1", till()));
    EXPECT_FALSE(Caisse::assertOpenForSale(shop, till()));
    LedgerBatch sale(world.db(), QStringLiteral("test"));
    EXPECT_FALSE(Caisse::queueTransactionInBatch(500, sale, "sale_2_main", "Vente", {}, {}, till()));

    const auto reopened = await(Caisse::openDailyCashRegister(shop, 0, till()));
    ASSERT_TRUE(reopened);
    // The closed session is not opened again; the new one has its own id.
    EXPECT_NE(reopened, id);
}

TEST_F(CaisseQueueTest, WatchEmitsNothingFirstWithoutALocalSession) {
    std::vector<std::optional<QString>> seen;
    auto watch = Caisse::watchOpenSession(shop, [&](const std::optional<Caisse>& c) {
        seen.push_back(c ? std::optional<QString>(c->id) : std::nullopt);
    }, {}, till());
    settle();
    EXPECT_EQ(seen, (std::vector<std::optional<QString>>{std::nullopt}));  // the empty first snapshot only
    const auto id = await(Caisse::openDailyCashRegister(shop, 0, till()));
    settle();
    EXPECT_EQ(seen.back(), id);
    // Dropping the handle ends the watch, so the closing below must not reach the callback.
    watch.reset();
    const size_t before = seen.size();
    ASSERT_TRUE(await(Caisse::closeSession(0, till())));
    settle();
    EXPECT_EQ(seen.size(), before);
}
