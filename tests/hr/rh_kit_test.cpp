/*
 * Checks the two helpers that turn HR values into what a screen shows: a short date text, with a
 * dash when no date can be read, and a status colour looked up by exact text.
 */
#include "hr/fmt_date_short.h"
#include "hr/statut_color.h"

#include <gtest/gtest.h>

TEST(RhKit, ShortDatesHaveTwoDigitDaysAndMonthsAndADashForNone) {
    EXPECT_EQ(fmtDateShort(std::optional<QDate>()), "—");
    EXPECT_EQ(fmtDateShort(docdb::Value()), "—");
    // A string that merely looks like a date is not parsed, so it gives the dash.
    EXPECT_EQ(fmtDateShort(docdb::Value(QStringLiteral("2025-01-09"))), "—");
    EXPECT_EQ(fmtDateShort(std::optional<QDate>(QDate(2025, 1, 9))), "09/01/2025");
    EXPECT_EQ(fmtDateShort(std::optional<QDate>(QDate(2024, 3, 5))), "05/03/2024");
    // Half an hour before midnight, so a shift to another time zone could show the 10th.
    const QDateTime evening(QDate(2025, 1, 9), QTime(23, 30));
    EXPECT_EQ(fmtDateShort(docdb::Value(docdb::Timestamp::fromDateTime(evening))), "09/01/2025");
    EXPECT_EQ(fmtDateShort(std::optional<QDateTime>(evening)), "09/01/2025");
}

TEST(RhKit, StatusColoursMatchTheExactText) {
    struct Case {
        const char* status;
        StatutColor color;
    };
    // Case matters, so "Approuve" falls to the default blueGrey, while both spellings of pending
    // are known.
    for (const Case& c : std::vector<Case>{{"approuve", StatutColor::green},   {"Approuve", StatutColor::blueGrey},
                                           {"actif", StatutColor::green},      {"payee", StatutColor::green},
                                           {"enAttente", StatutColor::orange}, {"en_attente", StatutColor::orange},
                                           {"brouillon", StatutColor::orange}, {"refuse", StatutColor::red},
                                           {"annule", StatutColor::red},       {"", StatutColor::blueGrey},
                                           {"suspendu", StatutColor::blueGrey}}) {
        EXPECT_EQ(statutColor(QString::fromUtf8(c.status)), c.color) << c.status;
    }
}
