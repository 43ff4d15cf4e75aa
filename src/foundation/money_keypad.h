#pragma once

#include <QString>

// The digit keypads of money amounts (credit payments and the like): what was typed, read in
// the currency's main unit.
namespace MoneyKeypad {

// With nothing typed the zero amount of the currency; otherwise the typed amount formatted
// with the currency. moneyMode: the typed digits are an amount in the main unit.
QString formatKeyPadPreview(const QString& typed, const QString& currencyCode, bool moneyMode = true);
// The stored whole amount: 0 for an empty or unreadable text; in money mode converted to the
// currency's stored unit (×100 for the currencies with cents).
qint64 parseKeyPadStoredAmount(const QString& typed, const QString& currencyCode, bool moneyMode = true);

}  // namespace MoneyKeypad
