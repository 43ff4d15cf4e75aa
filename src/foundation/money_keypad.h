#pragma once

#include <QString>

#include <optional>

// The numeric keypad's text and the amounts it stands for. The keypad text is made of decimal
// digits with at most one decimal mark, always "," in its normal form; in money mode it is an
// amount in the currency's main unit, otherwise a plain integer. Used by every keypad (the
// checkout's, the payment modal's, credit payments on the users page, account movements).
namespace MoneyKeypad {

// Every space (plain, no-break, narrow no-break) removed and every "." turned into ",".
QString normalizeKeyPadInput(const QString& text);
// The decimal key works only in money mode for a currency with cents (the code trimmed and
// upper-cased first).
bool keyPadAllowsDecimals(const QString& currencyCode, bool money);
// Position of the first "," or "."; none without a mark.
std::optional<qsizetype> decimalSeparatorIndex(const QString& text);

// The text after one key ("0".."9", ",", ".", "C", "BACKSPACE"; an empty key counts as "0").
// A digit past maxDecimals decimal digits is refused; there is no limit on integer digits.
QString applyKeyPadDigit(const QString& text, const QString& key, bool decimalsAllowed, int maxDecimals);

// The number in main units ("12," reads 12, "," reads 0); none for empty or unreadable text.
std::optional<double> parseKeyPadMajorAmount(const QString& text);
// The stored amount (×100 for the cents currencies, rounded half away from zero); 0 for empty
// or unreadable text. Never throws.
qint64 moneyToInt(const QString& text, const QString& currencyCode);
// Money mode with a currency: moneyToInt. Otherwise the text as an integer, none when it is
// not one. The empty text gives 0.
std::optional<qint64> readKeyPadStoredAmount(const QString& text, const QString& currencyCode, bool moneyMode = true);
// readKeyPadStoredAmount, 0 when the text cannot be read.
qint64 parseKeyPadStoredAmount(const QString& typed, const QString& currencyCode, bool moneyMode = true);

// The display text of an entry: "12,50 $", "12, $" while the decimals are still to come,
// "1 500 FG", the zero amount of the currency for the empty text ("0" without a currency).
QString formatKeyPadPreview(const QString& typed, const QString& currencyCode, bool moneyMode = true);
// The keypad text of a stored amount: "" below 1, "12" for 1200 and "12,50" for 1250 in a
// cents currency (the code compared exactly), the digits otherwise.
QString keyPadDigitsFromStored(qint64 stored, const QString& currencyCode);

}  // namespace MoneyKeypad
