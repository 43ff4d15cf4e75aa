// The shop's mobile-money payments and payouts screens without widgets: the load and its
// stand-ins, the filter and texts, the amount left to pay out and the payout sheet's checks.
#include "mobile_money/boutique_djomy_page_state.h"
#include "mobile_money/boutique_djomy_payouts_page_state.h"

#include "foundation/app_translations.h"
#include "mobile_money/boutique_djomy_exception.h"
#include "session/callable_functions.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <algorithm>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Answers the overview and the payout callables with their set replies, or throws.
class FakeCallable : public CallableFunctions {
public:
    // The request is noted before anything is thrown, so a refused call still counts as asked.
    // Every name other than the overview's gets the payout reply. The exception reaches the caller
    // when it awaits the task.
    QCoro::Task<Map> call(QString name, Map request) override {
        requests.push_back({name, request});
        if (name == "getBoutiqueDjomyOverview") {
            if (overviewError) std::rethrow_exception(overviewError);
            co_return overview;
        }
        if (payoutError) std::rethrow_exception(payoutError);
        co_return payout;
    }
    std::vector<std::pair<QString, Map>> requests;
    Map overview, payout;
    // A null pointer means answer normally; a test sets one to make the call fail and clears it to
    // let the next call through.
    std::exception_ptr overviewError, payoutError;
    int payoutsAsked() const {
        return int(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.first != "getBoutiqueDjomyOverview"; }));
    }
};

// An empty currency leaves the key out altogether, which is how a payment without a currency is
// made.
Map payment(const QString& ref, const QString& status, qint64 amount, const QString& devise = "GNF") {
    Map m{{"reference", ref}, {"status", status}, {"amount", amount}, {"phone", "620000000"}, {"source", "pos"},
          {"createdAt", "2024-03-05T09:30:00Z"}};
    if (!devise.isEmpty()) m.insert("devise", devise);
    return m;
}

Map payoutOf(const QString& status, qint64 amount) {
    return Map{{"id", "P-" + status}, {"status", status}, {"amount", amount}, {"devise", "GNF"}, {"beneficiaryName", "Chez Vuz"},
               {"phone", "620000000"}, {"provider", ""}, {"createdAt", "2024-03-06T10:00:00Z"}};
}

// The server's available amount is 0 unless given, and a blocking reason is only written when
// there is one.
Map overviewOf(Array payments, Array payouts = {}, double available = 0, bool canPayout = true, const QString& reason = {}) {
    Map stats{{"availableAmount", available}};
    Map m{{"boutiqueId", "B1"}, {"boutiqueNom", "Chez Vuz"}, {"devise", "GNF"}, {"credentialsSource", "boutique"},
          {"canPayout", canPayout}, {"liveSync", true}, {"stats", stats}, {"payments", payments}, {"payouts", payouts}};
    if (!reason.isEmpty()) m.insert("payoutBlockedReason", reason);
    return m;
}

class DjomyScreens : public ::testing::Test {
protected:
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }
    Boutique shopOf(const QString& id, const QString& devise = "GNF") {
        return Boutique::fromJson(id, Map{{"id", id}, {"nom", "Chez Vuz"}, {"devise", devise}, {"entreprise", Map{{"id", "E1"}}}});
    }
    // Writes a payment straight into the database, where the screens look when the overview call
    // fails. Here created_at is a real date, while the callable's replies carry dates as text.
    void ledgerPayment(const QString& ref, const QString& status, qint64 amount) {
        await(world.db().doc("paiements_djomy/" + ref).set(
            Map{{"boutique_id", "B1"}, {"status", status}, {"amount", amount}, {"devise", "GNF"}, {"reference", ref},
                {"created_at", Value(QDateTime(QDate(2026, 1, 2), QTime(9, 0)))}}));
    }
    // Passes the reply through a real load, so the sheets start from the same overview the payouts
    // screen would hold. The result is dereferenced unchecked, so use it only with replies that
    // load. The reply stays set on callable afterwards.
    BoutiqueDjomyOverview loadedPayouts(const Map& reply) {
        callable.overview = reply;
        BoutiqueDjomyPayoutsPageState s(service, shopOf("B1"));
        await(s.load());
        return *s.overview();
    }
    QStringList shownRefs(BoutiqueDjomyPageState& s) {
        QStringList out;
        for (const BoutiqueDjomyPayment& p : s.shownPayments()) out << p.reference;
        return out;
    }

    TestWorld world;
    FakeCallable callable;
    // Must stay below world and callable: members are built in the order of declaration, and this
    // one is built from both.
    BoutiqueDjomyService service{world.db(), callable};
};

}  // namespace

// An empty id ends the load with an error rather than a request; the last check covers both
// screens, since they share one callable.
TEST_F(DjomyScreens, AShopWithoutIdAsksNothing) {
    BoutiqueDjomyPageState page(service, shopOf(""));
    await(page.load());
    EXPECT_FALSE(page.loading());
    EXPECT_EQ(page.error(), AppTranslations::tr("boutique_djomy_missing_shop"));
    BoutiqueDjomyPayoutsPageState payouts(service, shopOf(""));
    await(payouts.load());
    EXPECT_EQ(payouts.error(), AppTranslations::tr("boutique_djomy_missing_shop"));
    EXPECT_FALSE(payouts.canOpenSheet());
    EXPECT_TRUE(callable.requests.empty());
}

TEST_F(DjomyScreens, TheFilterGroupsStatusesAndTheFiguresCountEveryPayment) {
    // One payment for each kind of status: a success, one ready to process, a refund in lower
    // case, an unknown status, and a pending one without a currency.
    callable.overview = overviewOf(Array{payment("A", "SUCCESS", 1000), payment("B", "READY_TO_PROCESS", 200),
                                         payment("C", "refunded", 300), payment("D", "WEIRD", 50), payment("E", "PENDING", 70, "")});
    BoutiqueDjomyPageState page(service, shopOf("B1"));
    await(page.load());
    ASSERT_TRUE(page.overview());
    EXPECT_EQ(shownRefs(page), (QStringList{"A", "B", "C", "D", "E"}));
    page.setFilter(DjomyStatusGroup::pending);
    // READY_TO_PROCESS is listed together with PENDING.
    EXPECT_EQ(shownRefs(page), (QStringList{"B", "E"}));
    page.setFilter(DjomyStatusGroup::failed);
    // The lower-case refund is recognised as failed, while the unknown status D stays out of this
    // group.
    EXPECT_EQ(shownRefs(page), QStringList{"C"});
    // The rows follow the filter, so the first one is now C. Its label is found under the
    // upper-case key although the status came in lower case.
    EXPECT_EQ(page.rows()->rows().front().status, AppTranslations::tr("boutique_djomy_status_REFUNDED"));
    EXPECT_EQ(page.rows()->rows().front().statusColor, QColor(0xEF4444));
    // Clearing the filter brings all five rows back, so the indexes 3 and 4 below are D and E.
    page.setFilter(std::nullopt);
    const auto& rows = page.rows()->rows();
    EXPECT_EQ(rows[3].status, "WEIRD") << "no translation: shown as received";
    EXPECT_EQ(rows[3].statusColor, QColor(0x64748B));
    EXPECT_EQ(rows[4].amount, "70 FG") << "no currency: the screen's";
    EXPECT_EQ(rows[0].who, AppTranslations::tr("boutique_djomy_source_pos"));
    // The figures keep the grouping of the stats: READY_TO_PROCESS and the rest count as failed.
    const BoutiqueDjomyStats figures = BoutiqueDjomyStats::fromPayments(page.overview()->payments);
    // B, C and D make the three, E is the one pending and A the one success. B therefore counts as
    // failed here although the filter lists it as pending.
    EXPECT_EQ(figures.failedCount, 3);
    EXPECT_EQ(figures.pendingCount, 1);
    EXPECT_EQ(figures.successCount, 1);
}

TEST_F(DjomyScreens, TextsOfDatesSourcesAndTitles) {
    const QDateTime utc(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC);
    // The expected text is converted to local time as well, so the check holds in whatever time
    // zone the test runs.
    EXPECT_EQ(BoutiqueDjomyPageState::formatDate(QString("2024-03-05T09:30:00Z")), utc.toLocalTime().toString("dd/MM/yyyy HH:mm"));
    // Text that is not a date gives an empty string, the same as no date at all.
    EXPECT_EQ(BoutiqueDjomyPageState::formatDate(QString("hier")), "");
    EXPECT_EQ(BoutiqueDjomyPageState::formatDate(std::nullopt), "");
    EXPECT_EQ(BoutiqueDjomyPageState::sourceLabel("storefront"), AppTranslations::tr("boutique_djomy_source_storefront"));
    EXPECT_EQ(BoutiqueDjomyPageState::sourceLabel("kiosk"), "kiosk");
    BoutiqueDjomyPageState page(service, shopOf("B1"));
    // The shop's name joins the title at a width of 750 but not at 700.
    EXPECT_EQ(page.title(750), AppTranslations::tr("boutique_djomy_title") + " · Chez Vuz");
    EXPECT_EQ(page.title(700), AppTranslations::tr("boutique_djomy_title"));
    EXPECT_LT(750, BoutiqueDjomyPageState::kTableWidth) << "750 wide lists cards";
}

TEST_F(DjomyScreens, AFailedOverviewShowsItsMessageUnlessTheLedgerStandsIn) {
    callable.overviewError = std::make_exception_ptr(BoutiqueDjomyException("permission-denied", "Accès refusé au serveur"));
    {
        // The ledger is still empty in this block, so nothing can replace the failed overview and
        // the exception's message is what the screens show.
        BoutiqueDjomyPageState page(service, shopOf("B1"));
        await(page.load());
        EXPECT_FALSE(page.overview());
        EXPECT_EQ(page.error(), "Accès refusé au serveur");
        BoutiqueDjomyPayoutsPageState payouts(service, shopOf("B1"));
        await(payouts.load());
        EXPECT_EQ(payouts.error(), "Accès refusé au serveur");
        EXPECT_FALSE(payouts.canOpenSheet()) << "no payout button without an overview";
    }
    // The call keeps failing from here on; the only change is that the ledger now holds a payment.
    ledgerPayment("TX-1", "SUCCESS", 800);
    BoutiqueDjomyPageState page(service, shopOf("B1"));
    await(page.load());
    ASSERT_TRUE(page.overview());
    EXPECT_FALSE(page.error());
    // The overview built from the ledger reports "none" as its source, where the callable's
    // replies in these tests say "boutique".
    EXPECT_EQ(page.overview()->credentialsSource, "none");
    EXPECT_EQ(shownRefs(page), QStringList{"TX-1"});
    BoutiqueDjomyPayoutsPageState payouts(service, shopOf("B1"));
    await(payouts.load());
    EXPECT_TRUE(payouts.canOpenSheet());
    // The single success of 800 with no payout against it leaves 800 to pay out.
    EXPECT_EQ(BoutiqueDjomyPayoutSheetState::limitOf(*payouts.overview()), 800);
}

TEST_F(DjomyScreens, TheLimitIsTheLowerOfTheServersFigureAndTheDevicesCount) {
    const Array payments{payment("A", "SUCCESS", 800)};
    struct Case {
        double server;
        qint64 limit;
    };
    // The device counts 800 from the one successful payment. A server figure of 500 is lower and
    // wins, 900 is cut down to 800, and 0 is treated as no figure, so the device's count stands.
    for (const Case& c : std::vector<Case>{{500, 500}, {0, 800}, {900, 800}}) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(BoutiqueDjomyPayoutSheetState::limitOf(loadedPayouts(overviewOf(payments, {}, c.server))), c.limit);
    }
    const Array held{payment("A", "SUCCESS", 1000)};
    // The server's figure is 0 here, so only the device's count decides. A pending payout already
    // holds its money, 1000 - 300 = 700, while a failed one gives it back and leaves 1000.
    EXPECT_EQ(BoutiqueDjomyPayoutSheetState::limitOf(loadedPayouts(overviewOf(held, Array{payoutOf("PENDING", 300)}))), 700);
    EXPECT_EQ(BoutiqueDjomyPayoutSheetState::limitOf(loadedPayouts(overviewOf(held, Array{payoutOf("FAILED", 300)}))), 1000);
}

TEST_F(DjomyScreens, TheSheetChecksTheAmountAndThePhoneBeforeAsking) {
    const BoutiqueDjomyOverview o = loadedPayouts(overviewOf(Array{payment("A", "SUCCESS", 800)}));
    BoutiqueDjomyPayoutSheetState sheet(service, shopOf("B1"), o, "GNF");
    const QString invalid = AppTranslations::tr("boutique_djomy_amount_invalid");
    // None of these is an amount above zero. The phone is valid each time, so the refusal can only
    // come from the amount.
    for (const QString& typed : {QString(), QString("0"), QString("abc")}) {
        sheet.editAmount(typed);
        sheet.phone = "620000000";
        // submit() gives an empty optional when it refuses and the message to show when the payout
        // was accepted.
        EXPECT_FALSE(await(sheet.submit()));
        EXPECT_EQ(sheet.errorLine(), invalid);
    }
    // One above the limit of 800. The error shows as soon as the amount is edited, without a
    // submit.
    sheet.editAmount("801");
    EXPECT_TRUE(sheet.amountExceedsLimit());
    EXPECT_FALSE(sheet.confirmEnabled());
    EXPECT_EQ(sheet.errorLine(), invalid);
    // The limit itself is allowed: 800 out of 800 can be confirmed.
    sheet.editAmount("800");
    EXPECT_TRUE(sheet.confirmEnabled());
    EXPECT_EQ(sheet.errorLine(), "") << "the amount's message goes once it fits";
    // A phone made of spaces counts as missing, although the amount is now valid.
    sheet.phone = "  ";
    EXPECT_FALSE(await(sheet.submit()));
    EXPECT_EQ(sheet.errorLine(), AppTranslations::tr("boutique_djomy_payout_fields"));
    // None of the four refused submits reached the server.
    EXPECT_EQ(callable.payoutsAsked(), 0);

    sheet.phone = " 620000000 ";
    callable.payout = Map{{"status", "CREATED"}};
    EXPECT_EQ(await(sheet.submit()), AppTranslations::tr("boutique_djomy_payout_sent"));
    const Map& asked = callable.requests.back().second;
    // The request carries the amount as a whole number and the phone without the spaces typed
    // around it.
    EXPECT_EQ(asked.value("amount"), Value(qint64(800)));
    EXPECT_EQ(asked.value("phone"), Value("620000000"));

    // A limit of 0 refuses every amount.
    BoutiqueDjomyPayoutSheetState empty(service, shopOf("B1"), loadedPayouts(overviewOf(Array{})), "GNF");
    // With no payments and a server figure of 0 there is nothing to pay out.
    EXPECT_EQ(empty.limit(), 0);
    empty.editAmount("1");
    empty.phone = "620000000";
    EXPECT_FALSE(await(empty.submit()));
}

TEST_F(DjomyScreens, TheAmountEntersFromTheRightInTheCurrencysUnit) {
    const BoutiqueDjomyOverview o = loadedPayouts(overviewOf(Array{payment("A", "SUCCESS", 100000)}));
    struct Case {
        QString currency, shown;
        qint64 stored;
    };
    // The same three digits give 1,23 in a currency with two decimals and 123 in one without. The
    // stored amount is 123 both times, since it counts the currency's smallest unit.
    for (const Case& c : std::vector<Case>{{"USD", "1,23", 123}, {"GNF", "123", 123}}) {
        // The currency comes from the sheet's own arguments; the overview it is given stays in GNF
        // in both rounds.
        BoutiqueDjomyPayoutSheetState sheet(service, shopOf("B1", c.currency), o, c.currency);
        for (const QString& keys : {QString("1"), QString("12"), QString("123")}) {
            // The field holds what the formatter kept, with the next digit typed at its end.
            sheet.editAmount(sheet.amountText() + keys.right(1));
        }
        EXPECT_EQ(sheet.amountText(), c.shown);
        EXPECT_EQ(sheet.typedAmount(), c.stored);
    }
}

TEST_F(DjomyScreens, RepliesTopUpsRefusalsAndABlockedShop) {
    const BoutiqueDjomyOverview o = loadedPayouts(overviewOf(Array{payment("A", "SUCCESS", 800)}));
    BoutiqueDjomyPayoutSheetState sheet(service, shopOf("B1"), o, "GNF");
    sheet.editAmount("500");
    sheet.phone = "620000000";
    // The amount of 500 is within the sheet's limit of 800, so the refusal comes from the server
    // and its message is shown as received.
    callable.payoutError = std::make_exception_ptr(BoutiqueDjomyException("failed-precondition", "Montant supérieur au solde"));
    EXPECT_FALSE(await(sheet.submit()));
    EXPECT_EQ(sheet.errorLine(), "Montant supérieur au solde");
    EXPECT_EQ(sheet.amountText(), "500") << "the typed values stay";
    // The flag must come down after a failure as well, because the same sheet is sent again below.
    EXPECT_FALSE(sheet.submitting());
    callable.payoutError = nullptr;
    callable.payout = Map{{"status", "CREATED"}, {"topupRequired", true}, {"topupAmount", 1500}, {"devise", "GNF"}};
    // Submits again without retyping: the amount and the phone are still those of the refused
    // attempt.
    const std::optional<QString> topup = await(sheet.submit());
    ASSERT_TRUE(topup);
    // The 1500 to top up appears in the message with its thousands set apart.
    EXPECT_TRUE(topup->contains("1 500")) << topup->toStdString();

    BoutiqueDjomyPayoutSheetState blocked(service, shopOf("B1"),
                                          loadedPayouts(overviewOf(Array{payment("A", "SUCCESS", 800)}, {}, 0, false, "not_admin")), "GNF");
    // A known reason is translated. The fields are closed although 800 is available, so the block
    // outweighs the limit.
    EXPECT_EQ(blocked.blockedNotice(), AppTranslations::tr("boutique_djomy_block_not_admin"));
    EXPECT_FALSE(blocked.fieldsEnabled());
    EXPECT_FALSE(blocked.confirmEnabled());
    BoutiqueDjomyPayoutSheetState odd(service, shopOf("B1"),
                                      loadedPayouts(overviewOf(Array{payment("A", "SUCCESS", 800)}, {}, 0, false, "quota_mensuel")), "GNF");
    // A reason without a translation is shown as it was received, like an unknown status or
    // source.
    EXPECT_EQ(odd.blockedNotice(), "quota_mensuel");
}
