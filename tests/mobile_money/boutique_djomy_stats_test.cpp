/*
 * Checks the plain records behind the shop's payment screens, with no database or service
 * involved. Entries are read from ledger documents or from the back end's reply, then summed by
 * status group into the statistics, whose available amount is what succeeded less what payouts
 * hold or have paid. The overview carries both lists and the statistics, and can be completed or
 * limited by the ledger's figures. Most inputs are deliberately malformed or incomplete, to fix
 * which default each field falls back to.
 */
#include "mobile_money/boutique_djomy_overview.h"
#include "mobile_money/boutique_djomy_payout_result.h"
#include "mobile_money/djomy_status_group.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Stores the status as given, without the upper-casing that fromLedger does, so the statistics
// themselves have to cope with "captured".
BoutiqueDjomyPayment statsPayment(const QString& status, double amount) {
    BoutiqueDjomyPayment p;
    p.status = status;
    p.amount = amount;
    return p;
}

// Without a reserved amount the statistics count the payout's plain amount as committed.
BoutiqueDjomyPayout payout(const QString& status, double amount, std::optional<double> reserved = std::nullopt) {
    BoutiqueDjomyPayout p;
    p.status = status;
    p.amount = amount;
    p.reservedAmount = reserved;
    return p;
}

}  // namespace

TEST(BoutiqueDjomyRecords, LedgerEntriesReadTheAmountReceivedAndDefaultThePendingStatus) {
    // The amount received, 9500, wins over the 10000 asked for. Status and method are upper-cased,
    // and source and currency, both missing here, take their defaults.
    const BoutiqueDjomyPayment received = BoutiqueDjomyPayment::fromLedger(
        "TX-1", Map{{"received_amount", 9500}, {"amount", 10000}, {"status", "success"}, {"payment_method", "om"}});
    EXPECT_EQ(received.amount, 9500);
    EXPECT_EQ(received.reference, "TX-1");
    EXPECT_EQ(received.status, "SUCCESS");
    EXPECT_EQ(received.paymentMethod, "OM");
    EXPECT_EQ(received.source, "pos");
    EXPECT_EQ(received.devise, "GNF");

    // The space makes "7 000" unreadable, while the plain "1500" further down is read as a number.
    const BoutiqueDjomyPayment bare = BoutiqueDjomyPayment::fromLedger("TX-2", Map{{"amount", "7 000"}});
    EXPECT_EQ(bare.status, "PENDING");
    EXPECT_EQ(bare.amount, 0) << "an unreadable amount is 0";
    EXPECT_FALSE(bare.createdAt);

    const QDateTime at(QDate(2026, 3, 1), QTime(9, 30, 5, 120));
    // A stored time becomes ISO text with milliseconds; a time that is already text, here under
    // the camel-case key, is kept as it stands.
    EXPECT_EQ(BoutiqueDjomyPayment::fromLedger("TX-3", Map{{"created_at", Value(at)}}).createdAt, "2026-03-01T09:30:05.120");
    EXPECT_EQ(BoutiqueDjomyPayment::fromLedger("TX-4", Map{{"createdAt", "2026-02-01T08:00:00"}}).createdAt,
              "2026-02-01T08:00:00");

    // From the overview a missing status stays empty, and the reference falls back to the id.
    const BoutiqueDjomyPayment overview = BoutiqueDjomyPayment::fromJson(Map{{"id", "X9"}, {"amount", "1500"}});
    EXPECT_EQ(overview.status, "");
    EXPECT_EQ(overview.reference, "X9");
    EXPECT_EQ(overview.amount, 1500);
}

TEST(BoutiqueDjomyRecords, PayoutEntriesReserveTheirTotalWhenAboveZero) {
    const BoutiqueDjomyPayout withFees = BoutiqueDjomyPayout::fromLedger(
        Map{{"amount", 5000}, {"total_amount_to_pay", 5100}, {"status", "processing"}, {"beneficiary_name", "Awa"}});
    EXPECT_EQ(withFees.reservedAmount, 5100);
    EXPECT_EQ(withFees.status, "PROCESSING");
    EXPECT_EQ(withFees.beneficiaryName, "Awa");
    // A total of 0 counts as missing, so the amount of 5000 is reserved. From the overview there
    // is no such fallback: an unreadable reservedAmount stays empty.
    EXPECT_EQ(BoutiqueDjomyPayout::fromLedger(Map{{"amount", 5000}, {"total_amount_to_pay", 0}}).reservedAmount, 5000);
    EXPECT_FALSE(BoutiqueDjomyPayout::fromJson(Map{{"amount", 5000}, {"reservedAmount", "n/a"}}).reservedAmount);
    EXPECT_EQ(BoutiqueDjomyPayout::fromJson(Map{{"reservedAmount", "5100"}}).reservedAmount, 5100);
}

TEST(BoutiqueDjomyRecords, StatisticsByOutcomeAndWhatPayoutsCommit) {
    // Success takes 6000 + 4000, pending 1000 + 500 and failed 300 + 200. The payment without a
    // status is in the count of 7 but in no group, so the three group counts add up to 6 and its
    // 999 appears in no amount.
    const std::vector<BoutiqueDjomyPayment> payments = {
        statsPayment("SUCCESS", 6000), statsPayment("captured", 4000), statsPayment("PENDING", 1000), statsPayment("CREATED", 500),
        statsPayment("READY_TO_PROCESS", 300),  // a payouts' status: a failure among payments
        statsPayment("FAILED", 200), statsPayment("", 999)};
    const std::vector<BoutiqueDjomyPayout> payouts = {
        payout("FAILED", 8000),                  // takes nothing
        payout("PROCESSING", 5000, 5100),        // holds 5 100, paid nothing yet
        payout("SUCCESS", 1000),                 // paid
    };
    const BoutiqueDjomyStats s = BoutiqueDjomyStats::fromPayments(payments, payouts);
    EXPECT_EQ(s.count, 7);
    EXPECT_EQ(s.successCount, 2);
    EXPECT_EQ(s.successAmount, 10000);
    EXPECT_EQ(s.pendingCount, 2);
    EXPECT_EQ(s.pendingAmount, 1500);
    EXPECT_EQ(s.failedCount, 2);
    EXPECT_EQ(s.failedAmount, 500);
    // Paid out covers the successful payout alone. The available amount also gives up the 5100
    // held by the one in progress, the reserved total rather than its 5000: 10000 - 5100 - 1000 =
    // 3900.
    EXPECT_EQ(s.paidOut, 1000);
    EXPECT_EQ(s.availableAmount, 10000 - 5100 - 1000);

    // Committed beyond what came in: nothing left, never below 0.
    EXPECT_EQ(BoutiqueDjomyStats::fromPayments({statsPayment("SUCCESS", 10000)}, {payout("CREATED", 12000)}).availableAmount, 0);

    // The reply's counts and amounts read leniently.
    const BoutiqueDjomyStats read = BoutiqueDjomyStats::fromJson(
        Map{{"count", 3.9}, {"successCount", "2"}, {"failedCount", "x"}, {"successAmount", "1500.5"}, {"paidOut", true}});
    // A fraction is cut, not rounded, and numeric text is accepted. Other text and the boolean
    // true both give 0.
    EXPECT_EQ(read.count, 3);
    EXPECT_EQ(read.successCount, 2);
    EXPECT_EQ(read.failedCount, 0);
    EXPECT_EQ(read.successAmount, 1500.5);
    EXPECT_EQ(read.paidOut, 0);
}

TEST(BoutiqueDjomyRecords, TheOverviewReadsLenientlyAndSkipsWhatIsNoMap) {
    // A number is taken as text for the id, but text is not taken as a boolean for canPayout.
    // Statistics or payouts of the wrong type leave the defaults instead of failing the whole
    // overview.
    const BoutiqueDjomyOverview o = BoutiqueDjomyOverview::fromJson(
        Map{{"boutiqueId", 42}, {"canPayout", "true"}, {"liveSync", true}, {"stats", "none"},
            {"payments", docdb::Array{Value(Map{{"reference", "R1"}, {"status", "success"}}), Value("junk")}},
            {"payouts", "none"}});
    EXPECT_EQ(o.boutiqueId, "42");
    EXPECT_EQ(o.devise, "GNF");
    EXPECT_EQ(o.credentialsSource, "none");
    EXPECT_FALSE(o.canPayout) << "only the boolean true";
    EXPECT_TRUE(o.liveSync);
    EXPECT_FALSE(o.payoutBlockedReason);
    ASSERT_EQ(o.payments.size(), 1u);
    EXPECT_EQ(o.payments[0].status, "SUCCESS");
    EXPECT_TRUE(o.payouts.empty());
    EXPECT_EQ(o.stats.count, 0);

    // What the back end writes reads back the same.
    BoutiqueDjomyOverview sent = BoutiqueDjomyOverview::local("B1", "Chez Awa", "GNF", {statsPayment("SUCCESS", 2500)},
                                                              {payout("CREATED", 1000)});
    // Set after local() has worked out the statistics. The 1500 read back below is 2500 received
    // less the 1000 of the created payout, which has no reserved amount.
    sent.payoutBlockedReason = "pending_payout";
    sent.canPayout = false;
    const BoutiqueDjomyOverview back = BoutiqueDjomyOverview::fromJson(sent.toJson());
    EXPECT_EQ(back.payoutBlockedReason, "pending_payout");
    EXPECT_EQ(back.stats.availableAmount, 1500);
    EXPECT_EQ(back.payouts.at(0).status, "CREATED");
    EXPECT_EQ(back.payments.at(0).amount, 2500);

    // The number 1 is not the boolean true, so no top-up is reported.
    const BoutiqueDjomyPayoutResult r = BoutiqueDjomyPayoutResult::fromJson(Map{{"status", "CREATED"}, {"topupRequired", 1}});
    EXPECT_FALSE(r.topupRequired);
    EXPECT_EQ(r.devise, "GNF");
    EXPECT_FALSE(r.reference);
}

TEST(BoutiqueDjomyRecords, TheLedgerStandsInForAnEmptyOverview) {
    BoutiqueDjomyOverview server;
    server.canPayout = true;
    const std::vector<BoutiqueDjomyPayment> ledger = {statsPayment("SUCCESS", 4000)};
    // Returns a filled copy: payments and statistics come from the ledger, canPayout from the
    // server. The server object itself stays empty, which the calls after this one rely on.
    const BoutiqueDjomyOverview filled = server.withLedger(ledger);
    EXPECT_EQ(filled.payments.size(), 1u);
    EXPECT_EQ(filled.stats.availableAmount, 4000);
    EXPECT_TRUE(filled.canPayout);
    EXPECT_TRUE(server.withLedger({}).payments.empty());

    BoutiqueDjomyOverview sent = server;
    sent.payments = {statsPayment("SUCCESS", 100)};
    EXPECT_EQ(sent.withLedger(ledger).payments.at(0).amount, 100) << "the back end's list is kept";
}

TEST(BoutiqueDjomyRecords, TheAmountLeftIsTheBackEndsWhenItSentPaymentsAndSaysLess) {
    struct Case {
        const char* name;
        bool serverPayments;
        double serverAvailable;
        double expected;
    };
    // The local figure is 4 000 in every case.
    const std::vector<Case> cases = {
        {"the back end's smaller figure", true, 3000, 3000},
        {"the back end's 0 gives the local figure", true, 0, 4000},
        {"a larger figure of the back end", true, 5000, 4000},
        {"no payments from the back end: the local figure", false, 3000, 4000},
    };
    // The back end's figure is used when it sent payments and its figure is above 0 and below the
    // local one. So 3000 against 4000 gives 3000, while 5000 is held to 4000. A 0 does not count
    // as a limit, and without payments even the smaller 3000 is passed over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoutiqueDjomyOverview o;
        if (c.serverPayments) o.payments = {statsPayment("SUCCESS", 4000)};
        o.stats.availableAmount = c.serverAvailable;
        const BoutiqueDjomyOverview limited = o.limitedToSuccessfulBalance({statsPayment("SUCCESS", 4000)}, {});
        EXPECT_EQ(limited.stats.availableAmount, c.expected);
        EXPECT_EQ(limited.stats.successAmount, 4000);
    }
    // The ledger's payouts stand in for the back end's empty list.
    BoutiqueDjomyOverview o;
    // The pending payout commits its full amount: 4000 - 1000 = 3000.
    const auto limited = o.limitedToSuccessfulBalance({statsPayment("SUCCESS", 4000)}, {payout("PENDING", 1000)});
    EXPECT_EQ(limited.payouts.size(), 1u);
    EXPECT_EQ(limited.stats.availableAmount, 3000);
}

TEST(BoutiqueDjomyRecords, StatusGroups) {
    EXPECT_EQ(DjomyStatus::groupOf("captured"), DjomyStatusGroup::success);
    // Pending in this grouping, although the payment statistics above count the same word as a
    // failure. An unknown or empty word is neither, but falls into other.
    EXPECT_EQ(DjomyStatus::groupOf("READY_TO_PROCESS"), DjomyStatusGroup::pending);
    EXPECT_EQ(DjomyStatus::groupOf("CANCELED"), DjomyStatusGroup::failed);
    EXPECT_EQ(DjomyStatus::groupOf("ON_HOLD"), DjomyStatusGroup::other);
    EXPECT_EQ(DjomyStatus::groupOf(""), DjomyStatusGroup::other);
}
