/*
 * Checks the functions behind the amount keypad. Keys are applied one at a time to a text, and
 * that text is then turned both into a preview with the currency symbol and into a stored integer.
 * In money mode the currency sets the scale; in integer mode the text must be a whole number. The
 * reverse way, from a stored amount to a keypad text, is checked by reading the text back.
 */
#include "foundation/money.h"
#include "foundation/money_keypad.h"

#include <gtest/gtest.h>

using namespace MoneyKeypad;

namespace {

const QString kKeypadNnbsp(QChar(0x202F));
const QString nbsp(QChar(0x00A0));

// Keys typed one after the other on an empty text, as the keypad sheet types them.
QString typeKeys(const QStringList& keys, const QString& code, bool money = true) {
    // The first value decides whether a decimal mark may be typed, the second how many digits may
    // follow it: with 2 for USD, the 7 typed after "12,50" is dropped.
    const bool decimals = keyPadAllowsDecimals(code, money);
    const int maxDecimals = code.isEmpty() ? 2 : Money::getCurrencyDecimals(code);
    QString text;
    for (const QString& k : keys) text = applyKeyPadDigit(text, k, decimals, maxDecimals);
    return text;
}

struct KeysCase {
    QStringList keys;
    QString code;
    bool money;
    QString text;
    QString preview;
    qint64 stored;
};

TEST(MoneyKeypad, KeySequencesGiveTextPreviewAndAmount) {
    // The text keeps what was typed and the preview tidies it: "007" stays as text but shows as
    // "7". "C" empties the text, and BACKSPACE on an empty text leaves it empty.
    const std::vector<KeysCase> cases = {
        {{"1", "2", ",", "5", "0", "7"}, "USD", true, "12,50", "12,50 $", 1250},  // third decimal refused
        {{","}, "USD", true, "0,", "0, $", 0},
        {{"1", "2", "."}, "usd ", true, "12,", "12, $", 1200},  // code trimmed and upper-cased
        {{"1", ",", "5", "0", "0"}, "GNF", true, "1500", "1 500 FG", 1500},  // "," does nothing
        {{"0", "0", "7"}, "", false, "007", "7", 7},
        {{"1", "2", "C"}, "", false, "", "0", 0},
        {{"BACKSPACE"}, "GNF", true, "", "0 FG", 0},
        {{"4", "5", "BACKSPACE"}, "", false, "4", "4", 4},
        {{"", "x", "12"}, "", false, "0", "0", 0},  // empty key is "0"; others ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.join(' ').toStdString() + " " + c.code.toStdString());
        const QString text = typeKeys(c.keys, c.code, c.money);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(formatKeyPadPreview(text, c.code, c.money), c.preview);
        EXPECT_EQ(readKeyPadStoredAmount(text, c.code, c.money), c.stored);
    }
}

TEST(MoneyKeypad, DirectEntryIsNormalisedWithoutTheKeyRules) {
    // Ordinary, no-break and narrow no-break spaces can all separate thousands in a pasted amount,
    // so each must vanish before the number is read.
    for (const QString& space : {QString(" "), nbsp, kKeypadNnbsp}) {
        const QString text = normalizeKeyPadInput("1" + space + "234,5");
        EXPECT_EQ(text, "1234,5");
        EXPECT_EQ(readKeyPadStoredAmount(text, "USD", true), 123450);
    }
    EXPECT_EQ(normalizeKeyPadInput("3.25"), "3,25");
    // Halves are rounded away from zero.
    EXPECT_EQ(moneyToInt("0,5", "GNF"), 1);
}

TEST(MoneyKeypad, IntegerModeRefusesANonIntegerText) {
    EXPECT_EQ(readKeyPadStoredAmount("12,5", "", false), std::nullopt);
    EXPECT_EQ(readKeyPadStoredAmount("12,5", "GNF", false), std::nullopt);
    // The parse form turns a refused text into 0, so only the read form can tell a refusal from a
    // real zero. The 20 nines below are refused because they exceed qint64.
    EXPECT_EQ(parseKeyPadStoredAmount("12,5", "", false), 0);
    EXPECT_EQ(readKeyPadStoredAmount("99999999999999999999", "", false), std::nullopt);
    EXPECT_EQ(formatKeyPadPreview("2,5", "", false), "2,5");
    EXPECT_EQ(formatKeyPadPreview("abc", "", false), "abc");
}

TEST(MoneyKeypad, MoneyTextsNeverFail) {
    EXPECT_EQ(moneyToInt("", "USD"), 0);
    EXPECT_EQ(moneyToInt("abc", "USD"), 0);
    EXPECT_EQ(moneyToInt("99999999999999999999", "GNF"), 0);
    EXPECT_EQ(moneyToInt("12,5", "GNF"), 13);
    EXPECT_EQ(formatKeyPadPreview("12,5", "GNF"), "13 FG");
    // The mark just typed stays visible although no decimal follows it yet.
    EXPECT_EQ(formatKeyPadPreview("1234,", "USD"), "1" + kKeypadNnbsp + "234, $");
    EXPECT_EQ(formatKeyPadPreview("1,2,3", "USD"), "1,2,3");  // unreadable: shown as typed
    // A lone mark counts as zero, but an empty text as no amount.
    EXPECT_EQ(parseKeyPadMajorAmount(","), 0.0);
    EXPECT_EQ(parseKeyPadMajorAmount(""), std::nullopt);
}

TEST(MoneyKeypad, StoredAmountsGiveKeypadTextsThatReadBack) {
    struct Case {
        qint64 stored;
        QString code;
        QString text;
    };
    // Zero and negative amounts give an empty text. Cents are left out when they are zero and
    // padded otherwise: 1205 is "12,05", not "12,5", which would read as 1250.
    const std::vector<Case> cases = {{0, "USD", ""},         {-5, "USD", ""},      {1200, "USD", "12"},
                                     {1250, "USD", "12,50"}, {1205, "USD", "12,05"}, {1500, "GNF", "1500"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(keyPadDigitsFromStored(c.stored, c.code), c.text);
        // An empty text reads as 0, so -5 could not come back; only positive amounts make the
        // round trip.
        if (c.stored > 0) EXPECT_EQ(moneyToInt(c.text, c.code), c.stored);
    }
    // Exact code here, as the currency helpers compare it: "usd" has no cents.
    EXPECT_EQ(keyPadDigitsFromStored(1250, "usd"), "1250");
}

TEST(MoneyKeypad, DecimalKeyOnlyForMoneyInACentsCurrency) {
    EXPECT_TRUE(keyPadAllowsDecimals(" eur", true));
    EXPECT_FALSE(keyPadAllowsDecimals("EUR", false));
    EXPECT_FALSE(keyPadAllowsDecimals("GNF", true));
    EXPECT_FALSE(keyPadAllowsDecimals("  ", true));
    // The index is that of the first mark, whether point or comma.
    EXPECT_EQ(decimalSeparatorIndex("1.2,3"), 1);
    EXPECT_EQ(decimalSeparatorIndex("12"), std::nullopt);
}

}  // namespace
