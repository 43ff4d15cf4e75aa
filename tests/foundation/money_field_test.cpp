/*
 * Checks the path of an amount through a money field: initialText shows the stored integer,
 * formatEdit reshapes the text after each edit, and parse turns the text back into a stored
 * integer. The currency code decides the scale, so 110 is "1,10" in EUR while 1500 stays a whole
 * number in GNF. Texts that cannot be read give nullopt from parse, but 0 from read. The
 * validator's messages depend on the global locale, which the tests change only through
 * LocaleGuard.
 */
#include "foundation/app_translations.h"
#include "foundation/money_field.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// The narrow no-break space that groups thousands; it looks like an ordinary space in a literal,
// so it is built from its code.
const QString nnbsp = QString(QChar(0x202F));

// Sets the global locale for one scope. The initialiser of saved runs before the constructor body,
// so it holds the old locale, which the destructor puts back even when a test returns early.
struct LocaleGuard {
    QString saved = AppTranslations::locale();
    explicit LocaleGuard(const QString& l) { AppTranslations::setLocale(l); }
    ~LocaleGuard() { AppTranslations::setLocale(saved); }
};
}  // namespace

TEST(MoneyField, InitialTextShowsStoredAmountInTheCurrencyUnit) {
    EXPECT_EQ(MoneyField::initialText("110", "EUR", true), "1,10");
    // An amount below one unit is padded with zeros, so 7 cents does not become "0,7", which would
    // read back as 70.
    EXPECT_EQ(MoneyField::initialText("7", "EUR", true), "0,07");
    EXPECT_EQ(MoneyField::initialText("1500", "GNF", true), "1" + nnbsp + "500");
    EXPECT_EQ(MoneyField::initialText("123456789", "USD", true), "1" + nnbsp + "234" + nnbsp + "567,89");
    // Without a currency the amount is shown as it is, without decimals.
    EXPECT_EQ(MoneyField::initialText("110", "", false), "110");
    EXPECT_EQ(MoneyField::initialText("", "EUR", true), "");
}

// Opening a form and saving it untouched must not alter the amount: -2550 in EUR becomes a text
// and has to parse to -2550 again.
TEST(MoneyField, SavingAnUnchangedFieldReportsTheSameAmount) {
    for (const auto& [stored, code] : {std::pair{110LL, "EUR"}, {1500LL, "GNF"}, {7LL, "USD"}, {-2550LL, "EUR"}}) {
        const QString text = MoneyField::initialText(QString::number(stored), code, true);
        EXPECT_EQ(MoneyField::parse(text, code), stored) << code << " " << stored;
    }
}

TEST(MoneyField, ParseReadsExactlyAndRoundsUpExtraDecimals) {
    struct Case {
        const char* text;
        const char* code;
        std::optional<qint64> expected;
    };
    // Extra decimals go up towards positive infinity: "1,105" in EUR is 110.5 and gives 111, while
    // "-12,5" in GNF gives -12. Blank text, exponents, a second comma and numbers beyond qint64
    // give nullopt, not 0.
    const Case cases[] = {
        {"", "EUR", std::nullopt},        {"   ", "EUR", std::nullopt},   {"abc", "EUR", std::nullopt},
        {"1,10", "EUR", 110},             {"0,07", "EUR", 7},             {"1,1", "EUR", 110},
        {"12,5", "GNF", 13},              {"1 500", "GNF", 1500},         {"1\u202F500", "GNF", 1500},
        {"1\u00A0234,56", "USD", 123456}, {"1,105", "EUR", 111},          {"-12,5", "GNF", -12},
        {"12", "EUR", 1200},              {"1,2,3", "EUR", std::nullopt}, {"12.5", "GNF", std::nullopt},
        {"1e5", "GNF", std::nullopt},     {"9999999999999999999", "GNF", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyField::parse(QString::fromUtf8(c.text), c.code), c.expected) << c.text << " " << c.code;
}

TEST(MoneyField, ReadTakesNumbersAsTheyAreAndTextAsMoney) {
    // A real is rounded with halves away from zero, so -12.5 gives -13 here, where parse gives -12
    // for the text "-12,5".
    EXPECT_EQ(MoneyField::read(QVariant(12.5), "GNF"), 13);
    EXPECT_EQ(MoneyField::read(QVariant(-12.5), "GNF"), -13);
    EXPECT_EQ(MoneyField::read(QVariant(7), "EUR"), 7);  // a whole number is already stored money
    EXPECT_EQ(MoneyField::read(QVariant(qint64(1500)), "GNF"), 1500);
    EXPECT_EQ(MoneyField::read(QVariant(), "GNF"), 0);
    EXPECT_EQ(MoneyField::read(QVariant(QStringLiteral("abc")), "GNF"), 0);
    EXPECT_EQ(MoneyField::read(QVariant(QStringLiteral("1,10")), "EUR"), 110);
    // NaN has no integer value, so it has to be caught before any rounding and count as 0.
    EXPECT_EQ(MoneyField::read(QVariant(std::numeric_limits<double>::quiet_NaN()), "EUR"), 0);
}

TEST(MoneyField, MinValidatorTextsInBothLanguages) {
    struct Case {
        const char* text;
        const char* fr;
        const char* en;
    };
    // The least accepted amount is 1 in stored units, so in EUR "0,01" passes and "0,00" does not.
    // Blank text gives no message, which leaves an empty field valid.
    const Case cases[] = {
        {"", "", ""},
        {"  ", "", ""},
        {"abc", "Montant invalide", "Invalid amount"},
        {"0,00", "La valeur doit être supérieure ou égale à 1", "The value must be greater than or equal to 1"},
        {"0,01", "", ""},
    };
    for (const char* locale : {"fr_FR", "en_US"}) {
        LocaleGuard g{QString::fromLatin1(locale)};
        // The validator is made and called while the guard is alive, so its messages are in that
        // locale whether they are looked up now or at the call.
        const auto validate = MoneyField::minValidator("EUR");
        for (const Case& c : cases)
            EXPECT_EQ(validate(QString::fromUtf8(c.text)), QString::fromUtf8(locale[0] == 'f' ? c.fr : c.en))
                << locale << " " << c.text;
    }
    LocaleGuard g{"fr_FR"};
    EXPECT_EQ(MoneyField::minValidator("GNF")("0"), "La valeur doit être supérieure ou égale à 1");
    EXPECT_EQ(MoneyField::minValidator("GNF")("1"), "");
}

TEST(MoneyField, TypedDigitsEnterFromTheRight) {
    // Each step: the text before, what the edit made of it, what the field keeps.
    struct Step {
        const char* before;
        const char* after;
        int decimals;
        const char* kept;
    };
    // The digits of the new text are taken together and the mark is placed again: "0,012" holds
    // 0012, so "0,12"; erasing the 5 of "1,25" leaves 12, so "0,12" again. When only zeros remain
    // the field becomes empty, while a lone "-" is kept so that a negative amount can be started.
    const Step steps[] = {
        {"", "1", 2, "0,01"},          {"0,01", "0,012", 2, "0,12"},   {"0,12", "0,125", 2, "1,25"},
        {"1,25", "1,2", 2, "0,12"},    {"0,01", "0,0", 2, ""},          {"", "-", 2, "-"},
        {"-", "-5", 2, "-0,05"},       {"", "1500", 0, "1\u202F500"},   {"1\u202F500", "1\u202F50 0", 0, "1\u202F500"},
        {"", "abc", 0, ""},            {"12", "12a", 0, "12"},          {"", "000", 0, ""},
        {"0,12", "", 2, ""},
    };
    for (const Step& s : steps)
        EXPECT_EQ(MoneyField::formatEdit(QString::fromUtf8(s.before), QString::fromUtf8(s.after), s.decimals),
                  QString::fromUtf8(s.kept))
            << s.before << " -> " << s.after;
    // 1, 2, 5 typed into an empty EUR field reads back as 125.
    QString t;
    // Each result is the text before the next key: "0,01", then "0,12", then "1,25".
    for (const char* d : {"1", "2", "5"}) t = MoneyField::formatEdit(t, t + QString::fromLatin1(d), 2);
    EXPECT_EQ(t, "1,25");
    EXPECT_EQ(MoneyField::parse(t, "EUR"), 125);
}

TEST(MoneyField, PointAndCommaBothMarkTheDecimals) {
    struct Case {
        const char* text;
        const char* code;
        std::optional<qint64> expected;
    };
    // A mark may lack digits on one side: "12." is 1200 and ".5" is 50. Two marks are refused even
    // when they differ, so "1.234,5" is not taken as a grouped number.
    const Case cases[] = {
        {"12.5", "EUR", 1250},           {"12,5", "EUR", 1250},          {"12.", "USD", 1200},
        {".5", "EUR", 50},               {"-12.5", "EUR", -1250},        {"1 234.56", "EUR", 123456},
        {"1\u202F234.5", "CHF", 123450}, {"1.105", "EUR", 111},          {"1.2.3", "EUR", std::nullopt},
        {"1.234,5", "EUR", std::nullopt},
        // A whole-number currency keeps refusing a point, so "1.500" is never read as 1,5.
        {"12.5", "GNF", std::nullopt},   {"1.500", "XOF", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyField::parse(QString::fromUtf8(c.text), c.code), c.expected) << c.text << " " << c.code;
}

TEST(MoneyField, ATypedSeparatorStartsTheDecimals) {
    struct Run {
        std::vector<const char*> keys;  // typed one by one at the end of the field
        int decimals;
        const char* shown;
        qint64 amount;  // read back in the currency of the decimals (EUR or GNF)
    };
    // In the first run "1" and "2" give "0,01" and "0,12"; the point then turns the digits entered
    // so far into whole units, "12,", and the 5 follows as a decimal, "12,5".
    const Run runs[] = {
        {{"1", "2", ".", "5"}, 2, "12,5", 1250},
        {{"1", "2", ",", "5"}, 2, "12,5", 1250},
        {{"1", "2", ".", "5", "0"}, 2, "12,50", 1250},
        {{"1", "2", "3", "4", ".", "5", "6"}, 2, "1\u202F234,56", 123456},
        {{"1", "2", "."}, 2, "12,", 1200},
        {{".", "5"}, 2, "0,5", 50},
        {{"-", "3", ".", "2"}, 2, "-3,2", -320},
        {{"1", "2", ".", "5", "."}, 2, "12,5", 1250},  // a second separator is refused
        {{"1", "2", ".", ","}, 2, "12,", 1200},
        {{"1", "2", "5"}, 2, "1,25", 125},  // without a separator digits still enter from the right
        // A whole-number currency ignores separators, as it always has.
        {{"1", "2", ".", "5"}, 0, "125", 125},
        {{"1", "5", ",", "0", "0"}, 0, "1\u202F500", 1500},
    };
    for (const Run& r : runs) {
        QString t;
        for (const char* k : r.keys) t = MoneyField::formatEdit(t, t + QString::fromLatin1(k), r.decimals);
        // The code must have the same number of decimals as the run, or the text would be read at
        // another scale.
        const QString code = r.decimals ? QStringLiteral("EUR") : QStringLiteral("GNF");
        EXPECT_EQ(t.toStdString(), r.shown) << r.keys.size() << " keys, decimals " << r.decimals;
        EXPECT_EQ(MoneyField::parse(t, code), r.amount) << t.toStdString();
    }
    // Erasing within the decimals stays in them; erasing the separator goes back to digits from the right.
    EXPECT_EQ(MoneyField::formatEdit("12,5", "12,", 2), "12,");
    // Without its mark "12" is two plain digits again, so they fill the decimals from the right.
    EXPECT_EQ(MoneyField::formatEdit("12,", "12", 2), "0,12");
    // A pasted amount with a point keeps its decimals.
    EXPECT_EQ(MoneyField::formatEdit("", "12.5", 2), "12,5");
}
