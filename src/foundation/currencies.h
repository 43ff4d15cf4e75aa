#pragma once

#include <QString>

#include <vector>

namespace Money {

// The currencies a shop may keep its money in, in the order the currency pickers offer them:
// the code, the symbol shown after an amount (currencySymbol) and the name a picker shows.
struct CurrencyInfo {
    QString code;
    QString symbol;
    QString name;
};
const std::vector<CurrencyInfo>& currencies();
// Its name in the screen's language (the list keeps the French one).
QString currencyName(const CurrencyInfo& currency);

}  // namespace Money
