#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// What a cashier types into a money field, turned into a stored amount (cents for the cents
// currencies, units otherwise) and back. The widget only draws; every rule lives here.
namespace MoneyField {

// 2 for the cents currencies, 0 otherwise; no code counts as a currency without decimals.
int decimalsOf(const QString& currencyCode);

// The field's money text of a stored amount: French grouping, and two decimals after a comma
// for a cents currency ("1,10", "1 500" with the locale's group separator).
QString textOfStored(qint64 stored, int decimals);

// The text a money field starts with, from an initial value holding a stored amount in
// decimal digits; a value that is not a whole number is shown as given.
QString initialText(const QString& initialValue, const QString& currencyCode, bool hasCurrency);

// The amount a money text stands for, in the stored unit: exact on the decimal digits, rounded
// up when the text holds more decimals than the currency has. Nothing for blank or unreadable text.
std::optional<qint64> parse(const QString& text, const QString& currencyCode);

// A form value read as money: whole numbers as they are, other numbers rounded half away from
// zero, anything else read as text; 0 when unreadable.
qint64 read(const QVariant& value, const QString& currencyCode);

// Validator for a minimum of 1 in the stored unit: an error text, or empty when valid.
// An empty field is left to the caller's "required" validator.
std::function<QString(const QString&)> minValidator(const QString& currencyCode);

// The input formatter: digits enter from the right. Given the text before and after an edit,
// the text the field keeps (the caret then goes to the end).
QString formatEdit(const QString& before, const QString& after, int decimals);

}  // namespace MoneyField
