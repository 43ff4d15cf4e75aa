/*
 * Stores orders in a local database and checks the figures computed from them: the day's summary,
 * the counts per day of a week and the counts per month of a year. The figures can be computed
 * along two paths, from whole documents or from aggregates, and several tests run both against the
 * same orders and expect equal results. Orders come from the fixture's order(), which fills in
 * 2000 paid, 1000 credit and 500 reduction unless a test overrides them. "Now" is the world's
 * clock, which starts on Wednesday 18 March 2026 at 10:00, so moving that clock changes which day,
 * week and year are read.
 */
#include "dashboard/dashboard_figures.h"
#include "dashboard_fixture.h"

using namespace dashboard_fixture;
using Path = DashboardFigures::Path;

namespace {

QDateTime at(int y, int m, int d, int h = 9) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

class DashboardFigures_ : public DashboardTest {
protected:
    // An invalid day, the default, stands for today by the world's clock. await passes on an
    // exception from the computation, which the test of a non-numeric amount relies on.
    SalesSummary summary(const Boutique& b, Path p, QDate day = {}) {
        return await(DashboardFigures::summary(world.db(), world.guard(), b, day.isValid() ? day : world.clock.now().date(), p));
    }
    // Takes the seven days of the clock's current week and hands them over as plain dates, so the
    // time of day plays no part.
    DashboardCounts week(const Boutique& b, Path p) {
        QList<QDate> days;
        for (const QDateTime& d : Dates::getCurrentWeekDays(world.clock.now())) days << d.date();
        return await(DashboardFigures::week(world.db(), world.guard(), b, days, p));
    }
    DashboardCounts year(const Boutique& b, Path p) {
        return await(DashboardFigures::year(world.db(), world.guard(), b, world.clock.now().date().year(), p));
    }
};

}  // namespace

TEST_F(DashboardFigures_, TheDocumentPathRoundsEachAmountHalfAwayFromZero) {
    const Boutique b = shop("B1");
    struct Case {
        Value stored;
        qint64 adds;
    };
    // The halves are chosen to rule out other roundings: 10.5 would give 10 if rounded to even,
    // and -2.5 would give -2 if rounded up. A null amount adds 0.
    const std::vector<Case> cases{{Value(10.5), 11}, {Value(-2.5), -3}, {Value(7), 7}, {Value(), 0}};
    for (const Case& c : cases) {
        await(world.db().collection("commandes").doc("o").remove());
        order("o", b, world.clock.now(), {{"montant_payer", c.stored}, {"credit", 0}, {"reduction", 0}});
        const SalesSummary s = summary(b, Path::documents);
        EXPECT_EQ(s.totalVentes, c.adds) << c.stored.toDouble();
        // The order counts as one sale whatever its amount, even when that amount is null or
        // negative.
        EXPECT_EQ(s.total, 1);
    }
}

TEST_F(DashboardFigures_, ARefundedSaleIsNoSaleOnEitherPath) {
    const Boutique b = shop("B1");
    order("o", b, world.clock.now(), {{"montant_payer", 160000}, {"montant_rembourse_sav", 80000}});
    order("p", b, world.clock.now(), {{"montant_payer", 5000}});
    for (const Path p : {Path::documents, Path::aggregates}) {
        const SalesSummary s = summary(b, p);
        // The refund is taken off the amount paid: 160000 - 80000 + 5000 = 85000. The refunded
        // order itself still counts, hence a total of 2.
        EXPECT_EQ(s.totalVentes, 85000) << int(p);
        EXPECT_EQ(s.total, 2) << int(p);
    }
}

TEST_F(DashboardFigures_, AnAmountThatIsNoNumberFailsTheSummary) {
    const Boutique b = shop("B1");
    order("o", b, world.clock.now(), {{"credit", "beaucoup"}});
    // Text in an amount makes the whole summary fail instead of counting as 0, unlike the null
    // amount in the rounding test.
    EXPECT_THROW(summary(b, Path::documents), std::exception);
}

TEST_F(DashboardFigures_, WhichOrdersCountByKindOfShop) {
    const QDateTime now = world.clock.now();
    for (const QString& type : {QString(), QStringLiteral("Restauration")}) {
        const Boutique b = shop(type.isEmpty() ? "S" : "R", type);
        // The ids begin with the shop's id so that the second round does not overwrite the orders
        // of the first.
        order(b.id + "sale", b, now);
        order(b.id + "table", b, now, {{"pro_format", true}, {"restaurant", true}});
        order(b.id + "proforma", b, now, {{"pro_format", true}});
        order(b.id + "trashed", b, now, {{"trashed", true}});
        // A currency archive's orders are moved to the trash with their archive's id.
        order(b.id + "archived", b, now, {{"trashed", true}, {"currency_archive_id", "A1"}});
        order(b.id + "yesterday", b, now.addDays(-1));
        order(b.id + "other", shop("X"), now);
        // The plain sale counts in both shops. The order marked both pro_format and restaurant
        // counts only in the hospitality shop, which gives 2 there and 1 elsewhere.
        const qint64 expected = b.isHospitality() ? 2 : 1;
        for (Path p : {Path::aggregates, Path::documents}) {
            const SalesSummary s = summary(b, p);
            EXPECT_EQ(s.total, expected) << type.toStdString();
            EXPECT_EQ(s.totalVentes, 2000 * expected);
            EXPECT_EQ(s.totalCredits, 1000 * expected);
            EXPECT_EQ(s.totalRemises, 500 * expected);
            EXPECT_EQ(week(b, p).at(Dates::dayKey(now.date())), expected);
            EXPECT_EQ(week(b, p).at(Dates::dayKey(now.date().addDays(-1))), 1);
            // Yesterday, 17 March, falls in the same month, so its order joins today's: 3 for the
            // hospitality shop and 2 for the other.
            EXPECT_EQ(year(b, p).at(Dates::monthKey(now.date())), expected + 1);
        }
    }
}

TEST_F(DashboardFigures_, TheDocumentPathLeavesOutAnArchivedOrderNotYetTrashed) {
    const Boutique b = shop("R", "Restauration");
    order("kept", b, world.clock.now());
    order("archived", b, world.clock.now(), {{"currency_archive_id", "A1"}});
    EXPECT_EQ(summary(b, Path::documents).total, 1);
}

TEST_F(DashboardFigures_, AWeekAcrossNewYearCountsTheOldYearsDaysInTheWeekOnly) {
    world.clock.advance(world.clock.now().msecsTo(at(2027, 1, 2, 10)));  // a Saturday
    const Boutique b = shop("B1");
    order("old", b, at(2026, 12, 29));
    order("new", b, at(2027, 1, 2));
    for (Path p : {Path::aggregates, Path::documents}) {
        const DashboardCounts w = week(b, p);
        // The week runs from Monday 28 December to Sunday 3 January, and days without orders keep
        // their entry.
        ASSERT_EQ(w.size(), 7u);
        EXPECT_EQ(w.begin()->first, 20261228) << "Monday first";
        EXPECT_EQ(w.at(20261229), 1);
        EXPECT_EQ(w.at(20270102), 1);
        const DashboardCounts y = year(b, p);
        ASSERT_EQ(y.size(), 12u);
        EXPECT_EQ(y.begin()->first, 202701);
        EXPECT_EQ(y.at(202701), 1);
        qint64 all = 0;
        for (const auto& [k, n] : y) all += n;
        EXPECT_EQ(all, 1) << "the old year's order is not in this year's months";
    }
}

TEST_F(DashboardFigures_, BothPathsGiveTheSameFiguresAndTheSummaryIsReadFromTheIndexRows) {
    const Boutique b = shop("R", "Restauration");
    const QDateTime now = world.clock.now();
    int n = 0;
    // Steps through 15 days, from 6 February to 20 March, so the orders cover two months and reach
    // past today. The offset is never 0, which is why today's order is added separately below.
    for (int d = -40; d <= 3; d += 3) {
        const QString id = QStringLiteral("o%1").arg(++n);
        order(id, b, now.addDays(d), {{"montant_payer", 1000 + d}, {"credit", d % 2 ? 100 : 0}});
        if (d % 4 == 0) order(id + "t", b, now.addDays(d), {{"pro_format", true}, {"restaurant", true}});
        if (d % 5 == 0) order(id + "p", b, now.addDays(d), {{"pro_format", true}});
    }
    order("today", b, now, {{"montant_payer", 4321}});
    // The store counts the aggregates it answered from index rows alone. Comparing the counter
    // before and after shows how the summary was obtained, which its figures cannot.
    const qint64 before = world.local->aggregatesFromIndexRows();
    const SalesSummary rows = summary(b, Path::aggregates);
    EXPECT_GT(world.local->aggregatesFromIndexRows(), before) << "the summary decoded the day's orders";
    EXPECT_EQ(rows, summary(b, Path::documents));
    // Without this, two empty summaries would also pass as equal.
    EXPECT_GT(rows.total, 0);
    EXPECT_EQ(week(b, Path::aggregates), week(b, Path::documents));
    EXPECT_EQ(year(b, Path::aggregates), year(b, Path::documents));
}
