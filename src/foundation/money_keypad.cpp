#include "foundation/money_keypad.h"

#include "foundation/money.h"

#include <limits>

namespace MoneyKeypad {

namespace {
// Digits only, and small enough that the stored unit still fits.
std::optional<qint64> typedWhole(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.size() > 15) return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
    return t.toLongLong();
}
}  // namespace

qint64 parseKeyPadStoredAmount(const QString& typed, const QString& currencyCode, bool moneyMode) {
    const auto whole = typedWhole(typed);
    if (!whole) return 0;
    if (!moneyMode) return *whole;
    return Money::montantMajeurToStored(double(*whole), currencyCode);
}

QString formatKeyPadPreview(const QString& typed, const QString& currencyCode, bool moneyMode) {
    return Money::moneyFormat(docdb::Value(parseKeyPadStoredAmount(typed, currencyCode, moneyMode)), currencyCode);
}

}  // namespace MoneyKeypad
