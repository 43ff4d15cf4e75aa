/*
 * Checks money handled as integers in a currency's smallest stored unit, and its conversion to and
 * from texts, major units, rates and percentages. Six currencies have two decimals and the others
 * tested have none, which decides where a mark goes and by how much a conversion scales.
 * Formatting turns unreadable amounts into a zero text, parseTaux returns nullopt, and the
 * rounding functions throw. Most tests run a table of inputs and print the failing row's input
 * with the error.
 */
#include "foundation/money.h"
#include "foundation/percent_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using docdb::Value;

namespace {

// The two spaces look alike but are not equal: in formatCurrency the narrow one groups thousands
// and the other stands before the symbol.
const QString kMoneyNnbsp(QChar(0x202F));
const QString kMoneyNbsp(QChar(0x00A0));

struct MoneyCase {
    Value amount;
    QString code;
    bool showSymbol;
    QString expected;
};

TEST(MoneyFormat, MatchesTheDocumentedTexts) {
    // A true zero shows the symbol, "0 FG", while the unreadable "abc" shows the code, "0 GNF".
    // GBP and EGP share a symbol, yet 100 is "1,00 £" in one and "100 £" in the other, since
    // decimals go by the code.
    const std::vector<MoneyCase> cases = {
        {1500000, "GNF", true, "1 500 000 FG"},
        {123456, "USD", true, "1 234,56 $"},
        {5000, "XOF", false, "5 000"},
        {"abc", "GNF", true, "0 GNF"},
        {"abc", "GNF", false, "0"},
        {0, "GNF", true, "0 FG"},
        {0, "EUR", true, "0,00 €"},
        // Both tables match codes exactly: lower case is neither a cents currency nor a symbol.
        {1000, "usd", true, "1 000 usd"},
        {1000, "JPY", true, "1 000 JPY"},
        {5, "EUR", true, "0,05 €"},
        {100, "GBP", true, "1,00 £"},
        {100, "EGP", true, "100 £"},
        {999, "GNF", true, "999 FG"},
        {1000, "XAF", true, "1 000 FCFA"},
        {123456789, "CAD", true, "1 234 567,89 CA$"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::moneyFormat(c.amount, c.code, c.showSymbol), c.expected)
            << c.amount.debugString().toStdString() << " " << c.code.toStdString();
}

// The many-amounts form writes what moneyFormat writes of an integer, after what out held.
TEST(MoneyFormat, StoredAmountAppendedAsMoneyFormatWritesIt) {
    struct Case { qint64 amount; QString code; bool showSymbol; };
    // The lowest qint64 is included because its absolute value does not fit in a qint64, so
    // writing the sign and then negating the number would overflow.
    const std::vector<Case> cases = {
        {1500000, "GNF", true}, {0, "GNF", false}, {-1234, "GNF", true}, {999, "XAF", true}, {1000, "XAF", false},
        {123456, "USD", true}, {5, "EUR", true}, {-5, "EUR", false}, {123456789, "CAD", true},
        {std::numeric_limits<qint64>::min(), "EUR", true}, {std::numeric_limits<qint64>::max(), "GNF", false},
    };
    for (const auto& c : cases) {
        const QString expected = Money::moneyFormat(Value(c.amount), c.code, c.showSymbol);
        // appendStoredAmount does not look up the currency: the caller passes whether it has
        // decimals and the whole suffix, with its leading space. An empty suffix means no symbol.
        const QString after = c.showSymbol ? QLatin1Char(' ') + Money::currencySymbol(c.code) : QString();
        // Starting from a filled text shows that the amount is appended and does not replace what
        // was there.
        QString out = QStringLiteral("Total: ");
        Money::appendStoredAmount(out, c.amount, Money::currencyHasDecimals(c.code), after);
        EXPECT_EQ(out, QStringLiteral("Total: ") + expected) << c.amount << " " << c.code.toStdString();
    }
}

TEST(MoneyFormat, ReadsTextsNegativesAndRealsLikeNumbers) {
    // Texts are read as stored units, not major ones: " 1999 " in EUR is 19,99. Reals round with
    // halves away from zero, so -1234.5 gives -1 235, and -0.2 rounds to zero without keeping a
    // minus sign.
    const std::vector<MoneyCase> cases = {
        {"250000", "GNF", true, "250 000 FG"},
        {" 1999 ", "EUR", true, "19,99 €"},
        {"1999.4", "GNF", true, "1 999 FG"},
        {-123456, "USD", true, "-1 234,56 $"},
        {-5000, "GNF", true, "-5 000 FG"},
        {1234.5, "GNF", true, "1 235 FG"},
        {-1234.5, "GNF", true, "-1 235 FG"},
        {123456.0, "USD", true, "1 234,56 $"},
        {-0.2, "GNF", true, "0 FG"},
        // Stored integers past 2^53 are written exactly.
        {Value(qint64(9007199254740993)), "GNF", false, "9 007 199 254 740 993"},
        {Value(std::numeric_limits<qint64>::min()), "USD", false, "-92 233 720 368 547 758,08"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::moneyFormat(c.amount, c.code, c.showSymbol), c.expected)
            << c.amount.debugString().toStdString() << " " << c.code.toStdString();
}

TEST(MoneyFormat, UnreadableAmountsGiveZeroWithTheCode) {
    // Text amounts here take neither a comma nor inner spaces, unlike rates in parseTaux. A
    // boolean is not read as 1, and 1e300 is a valid double but far outside qint64.
    const std::vector<Value> unreadable = {"", "1,5", "12 000", "NaN", "inf", Value(), true,
                                           Value(std::nan("")), Value(1e300), Value(docdb::Array{1})};
    for (const auto& v : unreadable) {
        // The zero of an unreadable amount has no decimals and carries the code, so "0 EUR"
        // differs from the "0,00 €" of a real zero.
        EXPECT_EQ(Money::moneyFormat(v, "EUR"), "0 EUR") << v.debugString().toStdString();
        EXPECT_EQ(Money::moneyFormat(v, "EUR", false), "0") << v.debugString().toStdString();
    }
}

TEST(MoneyCurrencies, SymbolTableAndDecimals) {
    const std::vector<std::pair<QString, QString>> table = {
        {"XOF", "CFA"}, {"XAF", "FCFA"}, {"GNF", "FG"},  {"NGN", "₦"},     {"ZAR", "R"},   {"EGP", "£"},
        {"SLE", "Le"},  {"KES", "KSh"},  {"GHS", "₵"},   {"MAD", "د.م."},  {"DZD", "دج"},  {"TND", "د.ت"},
        {"UGX", "USh"}, {"BWP", "P"},    {"ETB", "Br"},  {"MZN", "MT"},    {"SCR", "SR"},  {"USD", "$"},
        {"EUR", "€"},   {"GBP", "£"},    {"CHF", "CHF"}, {"CAD", "CA$"},   {"AUD", "A$"},
    };
    // The count guards the table itself: a row lost from it would otherwise pass unnoticed.
    ASSERT_EQ(table.size(), 23u);
    for (const auto& [code, symbol] : table) EXPECT_EQ(Money::currencySymbol(code), symbol) << code.toStdString();
    // A code without an entry is its own symbol, so the empty code gives an empty symbol.
    EXPECT_EQ(Money::currencySymbol("JPY"), "JPY");
    EXPECT_EQ(Money::currencySymbol(""), "");

    for (const QString code : {"USD", "EUR", "GBP", "CHF", "CAD", "AUD"}) {
        EXPECT_TRUE(Money::currencyHasDecimals(code)) << code.toStdString();
        EXPECT_EQ(Money::getCurrencyDecimals(code), 2);
    }
    // A code that is unknown, empty or in another case has no decimals, so its amounts are not
    // divided by 100.
    for (const QString code : {"GNF", "XOF", "usd", "Eur", "", "JPY"}) {
        EXPECT_FALSE(Money::currencyHasDecimals(code)) << code.toStdString();
        EXPECT_EQ(Money::getCurrencyDecimals(code), 0);
    }
}

TEST(MoneyUnits, StoredAndMajorUnits) {
    struct Case { double major; QString code; Money::Rounding rounding; qint64 stored; };
    using R = Money::Rounding;
    // The amount is scaled first and rounded after: 12.001 EUR is about 1200.1 cents, so Up gives
    // 1201 and Truncate 1200. Truncate goes towards zero, hence -12 for -12.9.
    const std::vector<Case> cases = {
        {12.5, "EUR", R::HalfAwayFromZero, 1250},
        {12.5, "GNF", R::HalfAwayFromZero, 13},
        {-12.5, "GNF", R::HalfAwayFromZero, -13},
        {19.99, "USD", R::HalfAwayFromZero, 1999},
        {0.285, "EUR", R::HalfAwayFromZero, 28},  // 28.4999… in double precision
        {12.001, "EUR", R::Up, 1201},
        {12.001, "EUR", R::Truncate, 1200},
        {12.9, "GNF", R::Truncate, 12},
        {-12.9, "GNF", R::Truncate, -12},
        {12.1, "GNF", R::Up, 13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::montantMajeurToStored(c.major, c.code, c.rounding), c.stored)
            << c.major << " " << c.code.toStdString();

    EXPECT_DOUBLE_EQ(Money::montantStoredToMajeur(1999, "USD"), 19.99);
    EXPECT_DOUBLE_EQ(Money::montantStoredToMajeur(1999, "GNF"), 1999.0);
    // A double without a qint64 equivalent has no usable result, so these throw: NaN, infinity,
    // and 1e19, which is above the qint64 limit of about 9.22e18.
    EXPECT_THROW(Money::roundHalfAwayFromZero(std::nan("")), std::domain_error);
    EXPECT_THROW(Money::roundUp(INFINITY), std::domain_error);
    EXPECT_THROW(Money::truncate(1e19), std::domain_error);
}

TEST(MoneyRates, ParseTauxReadsNumbersAndLenientTexts) {
    struct Case { Value input; std::optional<Value> expected; };
    // Spaces of three kinds are dropped and a comma is taken as the decimal mark, so "8 600,5" is
    // 8600.5. Two commas are refused, as are blank texts and booleans.
    const std::vector<Case> cases = {
        {Value(), std::nullopt},
        {8600, Value(8600)},
        {0.5, Value(0.5)},
        {"8 600,5", Value(8600.5)},
        {"1,234,5", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"8600", Value(8600)},
        {QString("8") + kMoneyNnbsp + "600", Value(8600)},
        {QString("8") + kMoneyNbsp + "600,25", Value(8600.25)},
        {"0,000116", Value(0.000116)},
        {"abc", std::nullopt},
        {true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = Money::parseTaux(c.input);
        // This must be an ASSERT: both optionals are dereferenced below, and the skip after it
        // looks only at got.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.input.debugString().toStdString();
        if (!got) continue;
        EXPECT_EQ(*got, *c.expected) << c.input.debugString().toStdString();
        // An integer text stays an integer, a decimal one a real.
        EXPECT_EQ(got->type(), c.expected->type()) << c.input.debugString().toStdString();
    }
}

TEST(MoneyRates, FormatTauxWritesIntegersWithoutFraction) {
    // The text has as many digits as are needed to read back the same double, so 0.1 + 0.2 shows
    // all its 17 digits. Small rates such as 1e-7 keep their exponent.
    const std::vector<std::pair<double, QString>> cases = {
        {8600.0, "8600"}, {0.5, "0.5"}, {0.000116, "0.000116"}, {1e-7, "1e-7"}, {8600.25, "8600.25"},
        {-2.5, "-2.5"},   {0.0, "0"},   {0.1 + 0.2, "0.30000000000000004"}, {1.5e-7, "1.5e-7"},
    };
    for (const auto& [rate, text] : cases) EXPECT_EQ(Money::formatTaux(rate), text) << rate;
    // shortestDoubleText keeps the ".0" that formatTaux leaves out.
    EXPECT_EQ(Money::shortestDoubleText(8600.0), "8600.0");
    EXPECT_EQ(Money::shortestDoubleText(1e21), "1e+21");
}

// Percentages read as French: a space before the sign, a decimal comma, no trailing zero.
TEST(MoneyPercent, FrenchFormWithoutTrailingZeros) {
    // Rounding comes before zeros are dropped: 18.0000001 at two decimals is 18,00 and so "18 %".
    // -0.01 at one decimal rounds to zero and must not show as "-0 %".
    const struct {
        double percent;
        int decimals;
        const char* text;
    } cases[] = {{18, 2, "18 %"},   {18.0000001, 2, "18 %"}, {5.5, 2, "5,5 %"}, {7.25, 2, "7,25 %"}, {33.333, 1, "33,3 %"},
                 {0, 1, "0 %"},     {-0.01, 1, "0 %"},       {100, 1, "100 %"}, {66.66, 0, "67 %"},  {12.5, 1, "12,5 %"}};
    for (const auto& k : cases) EXPECT_EQ(Money::formatPercent(k.percent, k.decimals), k.text) << k.percent;
    EXPECT_EQ(Money::formatPercentNumber(18, 2), "18");
    EXPECT_EQ(Money::formatPercentNumber(std::nan(""), 2), "0");
}

TEST(MoneyRates, ConvertBetweenCurrencies) {
    struct Case { QString from; qint64 amount; QString to; double rate; qint64 expected; };
    // The rate applies to major units: 150000 GNF at 0.000116 is 17.4 USD, stored as 1740; 1999 is
    // 19.99 USD, which at 8600 gives 171914 GNF. Between equal currencies a positive rate is
    // ignored, so 1000 stays 1000 at 2.0, but a rate of 0 still gives 0. Negative, NaN and
    // infinite rates give 0 too.
    const std::vector<Case> cases = {
        {"GNF", 150000, "USD", 0.000116, 1740},
        {"USD", 1999, "GNF", 8600, 171914},
        {"GNF", 1000, "GNF", 2.0, 1000},
        {"GNF", 1000, "GNF", 0, 0},
        {"GNF", 1000, "USD", -1, 0},
        {"USD", 1000, "EUR", 0.9, 900},
        {"EUR", 1000, "USD", std::nan(""), 0},
        {"EUR", 1000, "USD", INFINITY, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::convertMontantEntreDevises(c.from, c.amount, c.to, c.rate), c.expected)
            << c.from.toStdString() << "->" << c.to.toStdString() << " at " << c.rate;

    // Here the rate is the number of GNF for one unit, so the amount is divided by it: 17200 /
    // 8600 = 2. Zero and negative rates return 0.
    EXPECT_DOUBLE_EQ(Money::convertGnfToCurrency(17200, 8600), 2.0);
    EXPECT_EQ(Money::convertGnfToCurrency(17200, 0), 0.0);
    EXPECT_EQ(Money::convertGnfToCurrency(17200, -3), 0.0);
}

TEST(MoneyFormatCurrency, FrenchCurrencyFormWithTwoDecimals) {
    // This form takes major units and a ready symbol, not stored units and a code, and writes two
    // decimals even after "GNF".
    EXPECT_EQ(Money::formatCurrency("$", 1234.5), "1" + kMoneyNnbsp + "234,50" + kMoneyNbsp + "$");
    EXPECT_EQ(Money::formatCurrency("GNF", 0), "0,00" + kMoneyNbsp + "GNF");
    EXPECT_EQ(Money::formatCurrency("€", -1234567.891), "-1" + kMoneyNnbsp + "234" + kMoneyNnbsp + "567,89" + kMoneyNbsp + "€");
    EXPECT_EQ(Money::formatCurrency("€", 0.005), "0,01" + kMoneyNbsp + "€");
}

}  // namespace
