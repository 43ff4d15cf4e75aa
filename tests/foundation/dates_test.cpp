/*
 * Checks the texts, integer keys and calendar lists that Dates builds, using literal dates so that
 * no result depends on the day the tests run. Some calls take the locale as an argument; others
 * read the one held by AppTranslations, which outlives a test, so tests that change it first
 * create a LocaleRestorer. The parsing tests fix which ISO forms are read, how offsets are applied
 * and which texts raise std::invalid_argument.
 */
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Remembers the locale in force at its construction and puts it back on leaving the scope, even
// when an ASSERT returns early. It must be declared before the first setLocale of a test, or it
// would save the changed locale.
struct LocaleRestorer {
    QString saved = AppTranslations::locale();
    ~LocaleRestorer() { AppTranslations::setLocale(saved); }
};


// Seconds and fractions are cut off, so 21:57:03 shows as 21:57. A date without a time reads as
// midnight, and a closing Z leaves the hour as written. French short months differ in form: "juin"
// stays whole while "juil." takes a point.
TEST(DatesFormat, FixedPatterns) {
    struct Case { QString iso; QString dateFormatFr; QString dateFormatEn; QString dateTime; QString dateFr; };
    const std::vector<Case> cases = {
        {"2026-12-13T21:57:03", "dim. 13 déc. 2026", "Sun, Dec 13, 2026", "13/12/2026 21:57", "13 décembre 2026 21:57"},
        {"2026-06-01 08:05:00.123456", "lun. 1 juin 2026", "Mon, Jun 1, 2026", "01/06/2026 08:05", "1 juin 2026 08:05"},
        {"2026-02-07", "sam. 7 févr. 2026", "Sat, Feb 7, 2026", "07/02/2026 00:00", "7 février 2026 00:00"},
        {"2026-07-14T09:30:00Z", "mar. 14 juil. 2026", "Tue, Jul 14, 2026", "14/07/2026 09:30", "14 juillet 2026 09:30"},
    };
    for (const auto& c : cases) {
        // Names the input in each failure, since the four expectations below do not print it.
        SCOPED_TRACE(c.iso.toStdString());
        EXPECT_EQ(Dates::dateFormat(c.iso, "fr_FR"), c.dateFormatFr);
        EXPECT_EQ(Dates::dateFormat(c.iso, "en_US"), c.dateFormatEn);
        EXPECT_EQ(Dates::formatDateTime(c.iso), c.dateTime);
        EXPECT_EQ(Dates::formatDateFr(c.iso), c.dateFr);
    }
}

TEST(DatesFormat, DateFormatFollowsTheScreenLocale) {
    LocaleRestorer restore;
    AppTranslations::setLocale("fr_FR");
    EXPECT_EQ(Dates::dateFormat("2026-12-13T10:00:00"), "dim. 13 déc. 2026");
    AppTranslations::setLocale("en_US");
    EXPECT_EQ(Dates::dateFormat("2026-12-13T10:00:00"), "Sun, Dec 13, 2026");
    // Number and date texts stay French when the screen asks for a language we do not format.
    EXPECT_EQ(Dates::dateFormat("2026-12-13T10:00:00", ""), "dim. 13 déc. 2026");
}

// An order's date on screen is in the screen's language; French stays the Parts' long form.
TEST(DatesFormat, LongDateFollowsTheScreenLocale) {
    LocaleRestorer restore;
    struct Case { QString locale; QString expected; };
    const std::vector<Case> cases = {
        {"fr_FR", "19 décembre 2026 21:57"},
        {"en_US", "December 19, 2026 21:57"},
        {"en_GB", "December 19, 2026 21:57"},
        {"de_DE", "19 décembre 2026 21:57"},  // a language we do not format: French
    };
    for (const Case& c : cases) {
        AppTranslations::setLocale(c.locale);
        // Both English locales put the month first: en_GB gives "December 19", not "19 December".
        EXPECT_EQ(Dates::formatDateLong("2026-12-19T21:57:03"), c.expected) << c.locale.toStdString();
        EXPECT_EQ(Dates::formatDateFr("2026-12-19T21:57:03"), "19 décembre 2026 21:57") << c.locale.toStdString();
    }
}

// Date and time may each come with or without their separators, and independently: the third text
// has a compact date beside a time with colons. A lower-case z and nine fraction digits are read
// too.
TEST(DatesFormat, ReadsTheShortIsoForms) {
    for (const QString iso : {"2026-12-13T21:57", "2026-12-13T215703", "20261213T21:57:03.5", "2026-12-13 21:57:03z",
                              "2026-12-13T21:57:03.123456789"})
        EXPECT_EQ(Dates::formatDateTime(iso), "13/12/2026 21:57") << iso.toStdString();
    // An hour alone is enough; its missing minutes count as zero.
    EXPECT_EQ(Dates::formatDateTime("2026-12-13T21"), "13/12/2026 21:00");
}

// The offset is subtracted and the result is not moved to the machine's time zone: 23:30 at +02:00
// is 21:30. At -0100 it is 00:30 on the 14th, so the day can change as well. The colon in the
// offset is optional.
TEST(DatesFormat, OffsetsAreTakenToUtc) {
    EXPECT_EQ(Dates::formatDateTime("2026-12-13T23:30:00+02:00"), "13/12/2026 21:30");
    EXPECT_EQ(Dates::formatDateTime("2026-12-13T23:30:00-0100"), "14/12/2026 00:30");
}

// Values out of range are refused rather than rolled over: 30 February does not become 2 March.
// All three formatters must refuse the same texts.
TEST(DatesFormat, TextsThatAreNotDatesThrow) {
    for (const QString bad : {"", "13/12/2026", "2026-13-01", "2026-02-30", "demain", "2026-12-13T25:00"}) {
        EXPECT_THROW(Dates::dateFormat(bad, "fr_FR"), std::invalid_argument) << bad.toStdString();
        EXPECT_THROW(Dates::formatDateTime(bad), std::invalid_argument) << bad.toStdString();
        EXPECT_THROW(Dates::formatDateFr(bad), std::invalid_argument) << bad.toStdString();
    }
}

TEST(DatesRange, FromAndToWithTheMonthsInTheScreenLanguage) {
    LocaleRestorer restore;
    const QDateTime first(QDate(2026, 12, 1), QTime(8, 0));
    const QDateTime thirteenth(QDate(2026, 12, 13), QTime(18, 0));
    AppTranslations::setLocale("fr_FR");
    EXPECT_EQ(Dates::formatDateRange(first, thirteenth), "du 1 déc. 2026 au 13 déc. 2026");
    // The two ends are compared by day, not by instant: 18:00 and 23:59 on the 13th give a single
    // date.
    EXPECT_EQ(Dates::formatDateRange(thirteenth, QDateTime(QDate(2026, 12, 13), QTime(23, 59))), "du 13 déc. 2026");
    AppTranslations::setLocale("en_US");
    // The range keeps the day before the month in English too, unlike dateFormat, which writes
    // "Dec 13, 2026".
    EXPECT_EQ(Dates::formatDateRange(first, thirteenth), "from 1 Dec 2026 to 13 Dec 2026");
    EXPECT_EQ(Dates::formatDateRange(thirteenth, thirteenth), "of 13 Dec 2026");
}

// A day key is year × 10000 + month × 100 + day, so 5 January 2026 gives 20260105, and the month
// key is that without its last two digits. Numeric order is therefore date order.
TEST(DatesKeys, DayAndMonthKeys) {
    struct Case { QDate date; int day; int month; };
    const std::vector<Case> cases = {
        {QDate(2026, 12, 13), 20261213, 202612},
        {QDate(2026, 1, 5), 20260105, 202601},
        {QDate(1999, 12, 31), 19991231, 199912},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dates::dayKey(c.date), c.day);
        EXPECT_EQ(Dates::monthKey(c.date), c.month);
        EXPECT_EQ(Dates::dateTimeToInt(QDateTime(c.date, QTime(23, 59))), c.day);
    }
}

// The week is the one holding the given day, counted back to its Monday: Friday 1 January 2027
// goes back four days to 28 December 2026.
TEST(DatesWeek, StartsOnMondayAndKeepsTheTimeOfDay) {
    struct Case { QDate today; QDate monday; };
    const std::vector<Case> cases = {
        {QDate(2026, 12, 7), QDate(2026, 12, 7)},    // a Monday starts with today
        {QDate(2026, 12, 13), QDate(2026, 12, 7)},   // Sunday
        {QDate(2026, 12, 10), QDate(2026, 12, 7)},   // Thursday
        {QDate(2027, 1, 1), QDate(2026, 12, 28)},    // Friday across the year end
    };
    for (const auto& c : cases) {
        const QList<QDateTime> days = Dates::getCurrentWeekDays(QDateTime(c.today, QTime(21, 57, 3)));
        // Fatal on purpose: the loop indexes seven entries and must not run on a shorter list.
        ASSERT_EQ(days.size(), 7);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(days[i].date(), c.monday.addDays(i)) << c.today.toString().toStdString();
            EXPECT_EQ(days[i].time(), QTime(21, 57, 3));
        }
    }
}

// Only the year of the argument counts. Unlike the week list, which keeps the time of day, every
// entry here is set to midnight.
TEST(DatesYear, FirstOfEachMonthAtMidnight) {
    const QList<QDateTime> months = Dates::getCurrentYearMonths(QDateTime(QDate(2026, 8, 20), QTime(15, 0)));
    ASSERT_EQ(months.size(), 12);
    for (int m = 0; m < 12; ++m) EXPECT_EQ(months[m], QDateTime(QDate(2026, m + 1, 1), QTime(0, 0)));
}

}  // namespace
