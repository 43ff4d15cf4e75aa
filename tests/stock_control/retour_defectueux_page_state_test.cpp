// The returns page's state: its period of whole days, the filter narrowing the figures, a failed
// load that keeps the last figures, and printing only what there is.
#include "retour_screens_fixture.h"
#include "shell/shell_routes.h"
#include "foundation/dates.h"
#include "stock_control/retour_defectueux_page_state.h"
#include "stock_control/retour_rapport_model.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

using docdb::Map;
using C = CompensationRetourDefectueux;
using Period = RetourDefectueuxPageState::Period;

namespace {

// Each test stores returns first and opens the page state afterwards, because the state takes its
// figures from a load and not from later writes.
class RetourPageStateTest : public RetourScreensFixture {
protected:
    // Awaits the first load before handing the state over, so a test can assert on the figures at
    // once. Without a period the state picks its own from the clock.
    std::unique_ptr<RetourDefectueuxPageState> opened(std::optional<Period> period = std::nullopt) {
        auto s = std::make_unique<RetourDefectueuxPageState>(screenSources(), shopOf("B1"), period);
        await(s->load());
        return s;
    }
    // A moment in March 2026, at ten in the morning unless told otherwise, so bounds built from it
    // fall inside a day rather than on its edges.
    static QDateTime at(int day, int hour = 10) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0)); }
    // Two credit notes, one exchange and no refund. The credit notes sum to 3 units and 9000, all
    // three to 4 units and 14000; the tests below count on these sums.
    void storeThree() {
        storeRapport({"r1", "P", 1, 5000, "echange", at(2)});
        storeRapport({"r2", "P", 2, 3000, "avoir", at(5)});
        storeRapport({"r3", "Q", 1, 6000, "avoir", at(9)});
    }
};

}  // namespace

TEST_F(RetourPageStateTest, WithoutAPeriodItCoversTheMonthUpToTodaysEnd) {
    // The clock is set before the state is built, since the default period comes from it. At 14:00
    // the expected end is still 23:59:59.999, not the current time.
    world.clock.setNow(at(17, 14));
    const auto s = opened();
    EXPECT_EQ(s->period().first, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(s->period().second, QDateTime(QDate(2026, 3, 17), QTime(23, 59, 59, 999)));
}

TEST_F(RetourPageStateTest, APeriodFromTheOrdersScreenCoversWholeDays) {
    struct Case {
        const char* name;
        Map args;
        std::optional<Period> expected;
    };
    // The one expected value for both readable cases: midnight of the first day to the last
    // millisecond of the last one.
    const Period fiveToNine{QDateTime(QDate(2026, 3, 5), QTime(0, 0)), QDateTime(QDate(2026, 3, 9), QTime(23, 59, 59, 999))};
    // Both bounds must be present and readable. One missing or unreadable bound drops the whole
    // period instead of leaving it half open.
    const std::vector<Case> cases = {
        {"dates", {{ModuleArgs::dateDebut, "2026-03-05"}, {ModuleArgs::dateFin, "2026-03-09"}}, fiveToNine},
        {"times of day", {{ModuleArgs::dateDebut, "2026-03-05T08:30:00"}, {ModuleArgs::dateFin, "2026-03-09T12:15:00"}}, fiveToNine},
        {"no end", {{ModuleArgs::dateDebut, "2026-03-05"}}, std::nullopt},
        {"unreadable", {{ModuleArgs::dateDebut, "hier"}, {ModuleArgs::dateFin, "2026-03-09"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Period> read = RetourDefectueuxPageState::periodOf(c.args);
        // Presence is asserted first because the expected period is dereferenced further down.
        ASSERT_EQ(read.has_value(), c.expected.has_value()) << c.name;
        if (!read) continue;
        // The period is compared on a constructed state, without loading it, so what is checked is
        // the period the page really works with.
        const RetourDefectueuxPageState s(screenSources(), shopOf("B1"), read);
        EXPECT_EQ(s.period(), *c.expected) << c.name;
    }
}

TEST_F(RetourPageStateTest, TheFilterNarrowsTheListAndItsFigures) {
    storeThree();
    storeRapport({"r4", "P", 1, 9000, "avoir", at(20)});  // after the period
    // The period stops on the 17th, so r4 on the 20th stays out. Were it read, the credit notes
    // would come to 18000 instead of 9000.
    const auto s = opened(Period{at(1), at(17)});
    ASSERT_FALSE(s->error().has_value()) << s->error().value_or("").toStdString();
    EXPECT_EQ(s->count(), 3);
    EXPECT_EQ(s->filtered().front().id, "r3") << "newest first";
    struct Case {
        std::optional<C> filter;
        qint64 count, quantite, montant;
    };
    // One loaded state goes through every filter without a new load. The empty filter comes last,
    // which shows that narrowing to zero rows loses nothing: all 3 returns and 14000 come back.
    for (const Case& c : std::vector<Case>{{C::avoir, 2, 3, 9000}, {C::remboursement, 0, 0, 0}, {C::echange, 1, 1, 5000}, {std::nullopt, 3, 4, 14000}}) {
        s->setFilter(c.filter);
        EXPECT_EQ(s->count(), c.count);
        EXPECT_EQ(s->quantite(), c.quantite);
        EXPECT_EQ(s->montant(), c.montant);
        EXPECT_EQ(s->model()->rowCount(), c.count);
    }
}

TEST_F(RetourPageStateTest, AFailedLoadShowsItsTextAndKeepsTheLastFigures) {
    storeThree();
    const auto s = opened(Period{at(1), at(17)});
    // Filtering before the failure makes the kept figures recognisable: 2 returns and 9000, where
    // an unfiltered list would show 3 and 14000.
    s->setFilter(C::avoir);
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "lecture refusée"));
    await(s->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 10)));
    EXPECT_FALSE(s->loading());
    ASSERT_TRUE(s->error().has_value());
    EXPECT_TRUE(s->error()->contains("lecture refusée")) << s->error()->toStdString();
    EXPECT_EQ(s->count(), 2) << "the figures keep the last load";
    EXPECT_EQ(s->montant(), 9000);
    EXPECT_EQ(s->filter(), C::avoir) << "the filter stays";
    // The failure stays armed until cleared, so without this the retry would fail too.
    world.faulty->clearFailure(docdb::FaultyClient::Kind::QueryRead);
    // The 1st to the 6th holds r1 and r2. The credit note filter is still on, which leaves r2
    // alone.
    await(s->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 6)));
    EXPECT_FALSE(s->error().has_value()) << "choosing a period again retries";
    EXPECT_EQ(s->count(), 1);
}

TEST_F(RetourPageStateTest, ATilesLastLineNamesOnlyWhoIsKnown) {
    storeThree();
    // r5 has both names null and r6 an empty customer name. Either way the name and its separator
    // must both vanish from the line, with no dangling dot.
    storeRapport({"r5", "P", 1, 5000, "echange", at(3), Map{{"client_nom", docdb::Value()}, {"operateur_nom", docdb::Value()}}});
    storeRapport({"r6", "P", 1, 5000, "echange", at(4), Map{{"client_nom", ""}}});
    const auto s = opened(Period{at(1), at(17)});
    std::map<QString, QString> lines;
    for (const RetourDefectueux& r : s->filtered()) lines[r.id] = RetourDefectueuxPageState::tileFooter(r);
    const QString date = Dates::formatDateFr(at(3).toString(Qt::ISODateWithMs));
    EXPECT_EQ(lines["r5"], date);
    EXPECT_EQ(lines["r6"], Dates::formatDateFr(at(4).toString(Qt::ISODateWithMs)) + " · Awa Camara");
    EXPECT_EQ(lines["r1"], Dates::formatDateFr(at(2).toString(Qt::ISODateWithMs)) + " · Mamadou Diallo · Awa Camara");
}

TEST_F(RetourPageStateTest, PrintingNothingPrintsNothing) {
    storeThree();
    const auto s = opened(Period{at(1), at(17)});
    // None of the three returns is a refund, so the filtered list is empty although the period
    // holds returns.
    s->setFilter(C::remboursement);
    EXPECT_EQ(await(s->print()), RetourDefectueuxPageState::PrintOutcome::empty);
}

TEST_F(RetourPageStateTest, AnEarlierPeriodsLateAnswerNeverReplacesTheLaterOne) {
    storeThree();
    const auto s = opened(Period{at(1), at(17)});
    world.faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 2000);
    // A QCoro task starts running when called, so this query is issued under the long latency
    // before the next line sets it back to zero.
    QCoro::Task<void> slow = s->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 17));
    world.faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 0);
    await(s->setPeriod(QDate(2026, 3, 8), QDate(2026, 3, 10)));
    // Waits for the slow answer to arrive before asserting. Applied by mistake, it would show 3
    // returns where the later period holds only r3.
    ASSERT_TRUE(waitUntil(world.clock, 500, [&] { return slow.isReady(); }, "the earlier period's answer"));
    EXPECT_FALSE(s->loading());
    EXPECT_EQ(s->period().first.date(), QDate(2026, 3, 8));
    ASSERT_EQ(s->count(), 1) << "the list is the later period's";
    EXPECT_EQ(s->filtered().front().id, "r3");
}
