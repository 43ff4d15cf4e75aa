/*
 * Checks the state behind the cash register sheet, without any widgets: what it computes from the
 * session it follows, and what opening and closing leave in the store. In Close mode the session
 * reaches the state over a stream after it is built, so tests wait for it before reading totals.
 * Submitting answers Done or Failed, and a failure must leave the state free for another try. A
 * separate test covers how form values become amounts.
 */
#include "checkout/cash_register_sheet_state.h"
#include "checkout_world.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using Mode = CashRegisterFlow::Mode;
using Outcome = CashRegisterSheetState::Outcome;
using docdb::Map;
using docdb::Value;

namespace {

class CashRegisterSheetStateTest : public ::testing::Test, public CheckoutWorld {
protected:
    Boutique b = shop();
    // Today's session with a sale of 2000 and a withdrawal of 500.
    void openWithMovements(qint64 initial) {
        // An ASSERT in a helper leaves only the helper, so a failed opening is reported here while
        // the calling test still runs on.
        ASSERT_TRUE(await(Caisse::openDailyCashRegister(b, initial, till())));
        // Both movements go through one batch and reach the store in a single commit: 2000 - 500
        // adds 1500 to the opening amount.
        LedgerBatch batch(world.db(), QStringLiteral("test"));
        ASSERT_TRUE(Caisse::queueTransactionInBatch(2000, batch, "sale_1_main", "sale", {}, {}, till()));
        ASSERT_TRUE(Caisse::queueTransactionInBatch(-500, batch, "out_1", "withdrawal", {}, {}, till()));
        await(batch.commit(LedgerCommitter(world.guard())));
        settle();
    }
    void waitForSession(CashRegisterSheetState& s, std::source_location at = std::source_location::current()) {
        // The caller's location is handed on, so a timeout is reported at the test that waited and
        // not in this helper.
        waitOrFail(world.clock, 2000, [&] { return bool(s.session()); }, "the session on the stream", at);
    }
};

TEST_F(CashRegisterSheetStateTest, CloseModeFollowsTheSessionAndShowsTheDifferenceOnly) {
    openWithMovements(10000);
    CashRegisterSheetState s(till(), b, Mode::Close);
    waitForSession(s);
    ASSERT_TRUE(s.session());
    EXPECT_EQ(s.transactionsTotal(), 1500);
    // The opening 10000 plus the movements' 1500.
    EXPECT_EQ(s.expectedBalance(), 11500);
    struct Case {
        qint64 counted;
        std::optional<qint64> amount;
        bool over;
    };
    // Counting exactly 11500 gives no variance at all. One unit either way gives an amount of 1,
    // without a sign; only the flag tells too much from too little.
    for (const Case& c : {Case{11500, std::nullopt, false}, Case{11501, 1, true}, Case{11499, 1, false}}) {
        const auto v = s.variance(c.counted);
        ASSERT_EQ(v.has_value(), c.amount.has_value()) << c.counted;
        if (v) {
            EXPECT_EQ(v->amount, *c.amount);
            EXPECT_EQ(v->over, c.over);
        }
    }
    EXPECT_EQ(await(s.submitClose(QVariant(qint64(11500)))), Outcome::Done);
    settle();
    const Map stored = session(todaysId());
    EXPECT_EQ(stored.value("closingAmount"), Value(11500));
    EXPECT_FALSE(stored.value("closedAt").isNull());
    // The difference is shown to the cashier but not written to the session.
    EXPECT_FALSE(stored.contains("variance"));
    EXPECT_FALSE(Caisse::hasOpenSession(till()));
    EXPECT_TRUE(waitUntil(world.clock, 2000, [&] { return !s.session(); }, "the stream without a session"));
}

// The other till has opened the day with 7000. Submitting 50000 here still answers Done: this till
// joins the existing session, and the amount typed here is dropped.
TEST_F(CashRegisterSheetStateTest, OpeningOverTodaysSessionFromAnotherTillKeepsItsOpeningAmount) {
    auto other = secondTill(world.local, user, world.clock, world.guard());
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(b, 7000, other)));
    settle();
    CashRegisterSheetState s(till(), b, Mode::Open);
    EXPECT_EQ(await(s.submitOpen(QVariant(qint64(50000)))), Outcome::Done);
    settle();
    EXPECT_EQ(session(todaysId()).value("initialAmount"), Value(7000));
    EXPECT_TRUE(Caisse::haveOpenCashRegister("B1", till()));
}

// Two different causes, closing with no open session and opening without a user, both end in
// Failed. busy() has to be false again, or the sheet could not be submitted a second time.
TEST_F(CashRegisterSheetStateTest, FailuresLeaveTheSheetReadyForAnotherTry) {
    CashRegisterSheetState close(till(), b, Mode::Close);
    EXPECT_EQ(await(close.submitClose(QVariant(qint64(0)))), Outcome::Failed);  // nothing open here
    EXPECT_FALSE(close.busy());
    signedIn.setUser(std::nullopt);  // the till's user signed out
    CashRegisterSheetState open(till(), b, Mode::Open);
    EXPECT_EQ(await(open.submitOpen(QVariant(qint64(0)))), Outcome::Failed);
    EXPECT_FALSE(open.busy());
}

// A session without movements has a total of 0. The texts show dollars with two decimals, a comma,
// and a space between thousands.
TEST_F(CashRegisterSheetStateTest, ATransactionsTotalOfZeroAndTheQuickAmountTexts) {
    Boutique usd = shop("B1", true, "USD");
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(usd, 0, till())));
    CashRegisterSheetState s(till(), usd, Mode::Close);
    waitForSession(s);
    EXPECT_EQ(s.transactionsTotal(), 0);
    QStringList texts;
    for (qint64 a : CashRegisterSheetState::quickAmounts()) texts << s.moneyText(a);
    EXPECT_EQ(texts, (QStringList{"0,00 $", "500,00 $", "1 000,00 $", "2 000,00 $"}));
}

TEST(CashAmount, FormValuesReadAsAmounts) {
    struct Case {
        QVariant value;
        qint64 amount;
    };
    // Numbers with a fraction round half away from zero, so 12.5 gives 13 and -12.5 gives -13. In
    // the text "1 250,50" the space and the comma drop out and leave 125050. A missing value and
    // text that is no number both count as 0.
    const std::vector<Case> cases = {{QVariant(), 0},           {QVariant(12.5), 13},    {QVariant(-12.5), -13},
                                     {QVariant("1 250,50"), 125050}, {QVariant(qint64(42)), 42}, {QVariant("abc"), 0},
                                     {QVariant(7), 7}};
    for (const auto& c : cases) EXPECT_EQ(CashRegisterSheetState::parseCashAmount(c.value), c.amount) << c.value.toString().toStdString();
}

}  // namespace
