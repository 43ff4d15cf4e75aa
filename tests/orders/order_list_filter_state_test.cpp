// The order filters' counts, clear-all and day steps.
#include "orders/order_list_filter_state.h"

#include "clock/clock.h"
#include "orders_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace orders_fixture;

namespace {

// The shared shop map names no type_activite, so the cases below run for a shop of no particular
// kind.
Boutique plainShop() { return Boutique::fromJson("b1", shopCopy()); }

TEST(OrderFilterCounts, WhatCountsAndWhatOffersClearAll) {
    platform::FakeClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
    struct Case {
        const char* what;
        std::function<void(OrderListFilterState&)> set;
        int count;
        int remaining;
        bool clearAll;
    };
    // A new state already holds a one-day period, which counts as one filter; that is why the
    // other cases drop it first. activeCount(true) leaves out the period and the cashier, as the
    // first two cases show with 1 against 0. hasActiveFilters is not simply a count above zero: a
    // cashier alone counts 1 yet offers no clear-all.
    const std::vector<Case> cases = {
        {"a new screen: its period", [](OrderListFilterState&) {}, 1, 0, true},
        {"only a cashier, no period",
         [](OrderListFilterState& s) {
             s.setPeriod(std::nullopt);
             s.update([](OrderFilters& f) { f.caissier = "U2"; });
         },
         1, 0, false},
        {"nothing at all", [](OrderListFilterState& s) { s.setPeriod(std::nullopt); }, 0, 0, false},
        {"a search typed then emptied",
         [](OrderListFilterState& s) {
             s.setPeriod(std::nullopt);
             // An empty literal is a non-null QString, unlike the null one of an untouched filter.
             // It counts as no filter, yet clear-all is still offered.
             s.update([](OrderFilters& f) { f.terme = QStringLiteral(""); });
         },
         0, 0, true},
        {"the toggles are no filters",
         [](OrderListFilterState& s) {
             s.setPeriod(std::nullopt);
             s.update([](OrderFilters& f) { f.credit = f.remise = true; });
         },
         0, 0, false},
        {"every filter",
         [](OrderListFilterState& s) {
             // Nine filters are set here and the starting period is kept, which makes 10.
             // commandeEnGros is set to false and still counts, because "no" is a choice and
             // differs from unset.
             s.update([](OrderFilters& f) {
                 f.terme = "12";
                 f.methode = "Cash";
                 f.client = "K1";
                 f.produit = "P1";
                 f.caissier = "U1";
                 f.commandeEnGros = false;
                 f.vitrine = true;
                 f.statutExpedition = "livre";
                 f.statutPressing = "pret";
             });
         },
         10, 5, true},
    };
    for (const Case& c : cases) {
        // Each case gets its own state, so no filter leaks into the next. The null database will
        // do because counting filters runs no query.
        OrderListFilterState s(plainShop(), docdb::Database(nullptr), clock);
        c.set(s);
        EXPECT_EQ(s.activeCount(), c.count) << c.what;
        EXPECT_EQ(s.activeCount(true), c.remaining) << c.what;
        EXPECT_EQ(s.hasActiveFilters(), c.clearAll) << c.what;
    }
}

TEST(OrderFilterCounts, ClearAllListsEveryDateAndKeepsTheToggles) {
    platform::FakeClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
    OrderListFilterState s(plainShop(), docdb::Database(nullptr), clock);
    s.update([](OrderFilters& f) {
        f.client = "K1";
        // False is a choice here, not the unset state, so clearAll has something to remove.
        f.vitrine = false;
        f.credit = true;
        f.remise = true;
    });
    s.clearAll();
    EXPECT_FALSE(s.period());
    EXPECT_EQ(s.activeCount(), 0);
    EXPECT_TRUE(s.chosen().credit);
    EXPECT_TRUE(s.chosen().remise);
    EXPECT_TRUE(s.chosen().client.isEmpty());
    EXPECT_FALSE(s.chosen().vitrine);
    // The desktop's date field cleared returns to today.
    s.resetPeriodToToday();
    // The ASSERT ends the test if there is no period, since the next lines read through the
    // optional.
    ASSERT_TRUE(s.period());
    EXPECT_EQ(s.period()->first, QDate(2026, 3, 4));
    EXPECT_EQ(s.period()->second, QDate(2026, 3, 4));
}

// A zone whose clocks change at the end of March: the step stays one calendar day.
class LocalZone {
public:
    // qgetenv returns an empty array both for an unset variable and for an empty one, so had_
    // records which it was. Both are read before TZ is overwritten, and tzset makes the C library
    // read the new value.
    explicit LocalZone(const char* tz) : before_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    // Puts TZ back as it was, removing it if it was not set, so that later tests in the same
    // process keep their own zone.
    ~LocalZone() {
        if (had_) qputenv("TZ", before_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray before_;
    bool had_;
};

TEST(OrderFilterDays, TheNextDayOfAPeriodIsTheDayAfterItsFirstFromMidnightToTheLastSecond) {
    // Declared before the clock and the dates, so that their local times are worked out in Paris
    // time, and destroyed after them.
    const LocalZone paris("Europe/Paris");
    platform::FakeClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
    struct Case {
        QDate from, to;
        int days;
        QDate expected;
        qint64 seconds;  // the day's length less one second
    };
    // The step counts from the first day and folds the period into one day: 3 to 5 March moved by
    // 1 gives 4 March alone, not 6 March. The seconds follow the clock changes: 29 March has 23
    // hours, so 82,799 seconds from its first to its last, and 25 October has 25, so 89,999.
    // Adding 86,400 seconds instead of a calendar day would miss these cases.
    const std::vector<Case> cases = {
        {QDate(2026, 3, 3), QDate(2026, 3, 5), 1, QDate(2026, 3, 4), 24 * 3600 - 1},
        {QDate(2026, 3, 28), QDate(2026, 3, 28), 1, QDate(2026, 3, 29), 23 * 3600 - 1},  // spring forward
        {QDate(2026, 10, 26), QDate(2026, 10, 27), -1, QDate(2026, 10, 25), 25 * 3600 - 1},  // fall back
        {QDate(2026, 3, 30), QDate(2026, 3, 30), -1, QDate(2026, 3, 29), 23 * 3600 - 1},
    };
    for (const Case& c : cases) {
        OrderListFilterState s(plainShop(), docdb::Database(nullptr), clock);
        s.setPeriod(OrderListFilterState::DayRange{c.from, c.to});
        s.moveDay(c.days);
        ASSERT_TRUE(s.period());
        EXPECT_EQ(s.period()->first, c.expected);
        EXPECT_EQ(s.period()->second, c.expected);
        const auto [start, end] = OrderListFilterState::bounds(*s.period());
        EXPECT_EQ(start.date(), c.expected);
        EXPECT_EQ(start.time(), QTime(0, 0));
        EXPECT_EQ(end.date(), c.expected);
        EXPECT_EQ(end.time(), QTime(23, 59, 59));
        EXPECT_EQ(start.secsTo(end), c.seconds) << c.expected.toString(Qt::ISODate).toStdString();
    }
    // With every date listed the arrows do nothing.
    OrderListFilterState all(plainShop(), docdb::Database(nullptr), clock);
    all.setPeriod(std::nullopt);
    all.moveDay(1);
    EXPECT_FALSE(all.period());
}

}  // namespace
