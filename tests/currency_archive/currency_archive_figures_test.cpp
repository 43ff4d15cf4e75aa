/*
 * Checks the wording of the archive's counted figures: one summary is filled with the same count
 * in three areas, then turned into chips and warning cards under each locale, and the start of
 * each text is compared.
 */
#include "currency_archive/currency_archive_figures.h"

#include "foundation/app_translations.h"

#include <gtest/gtest.h>

namespace {

// Restores the locale on leaving the test, even when a fatal assertion returns early.
struct LocaleRestorer {
    ~LocaleRestorer() { AppTranslations::setLocale(AppTranslations::fallbackLocale); }
};

// Each area's figure says its count in its number: one sale, one cash session, in both languages.
TEST(CurrencyArchiveFiguresTest, EachCountIsSaidInItsNumber) {
    LocaleRestorer restore;
    struct Case {
        const char* locale;
        qint64 count;
        const char* sales;
        const char* caisses;
        const char* expenses;
    };
    const Case cases[] = {
        {"fr_FR", 1, "1 vente,", "1 session de caisse,", "1 dépense "},
        {"fr_FR", 2, "2 ventes,", "2 sessions de caisse,", "2 dépenses "},
        {"en_US", 1, "1 sale,", "1 cash session,", "1 expense"},
        {"en_US", 2, "2 sales,", "2 cash sessions,", "2 expenses"},
    };
    for (const Case& c : cases) {
        AppTranslations::setLocale(c.locale);
        CurrencyArchiveSummary s;
        s.commandesTotalCount = c.count;
        s.caissesCount = c.count;
        s.depensesCount = c.count;
        // Both lists put sales at 0, expenses at 2 and cash sessions at 3, so one set of checks
        // serves them.
        for (const auto& figures : {CurrencyArchiveFigures::chips(s, "GNF"), CurrencyArchiveFigures::warningCards(s, "GNF")}) {
            ASSERT_EQ(figures.size(), 4u);
            EXPECT_TRUE(figures[0].text.startsWith(QString::fromUtf8(c.sales))) << c.locale << " " << figures[0].text.toStdString();
            const QString expenses = QString::fromUtf8(c.expenses);
            // "1 expense" is also the start of "1 expenses", so the character after the match must
            // not be an s.
            EXPECT_TRUE(figures[2].text.startsWith(expenses) && !figures[2].text.mid(expenses.size()).startsWith('s'))
                << c.locale << " " << figures[2].text.toStdString();
            EXPECT_TRUE(figures[3].text.startsWith(QString::fromUtf8(c.caisses))) << c.locale << " " << figures[3].text.toStdString();
        }
    }
}

}  // namespace
