#pragma once

#include <QString>

namespace Money {

// A percentage in French form, rounded to at most maxDecimals with the trailing zeros dropped:
// "18", "5,5", "0" (a rate of 0.18 is passed as 18); formatPercent adds " %" ("18 %").
QString formatPercentNumber(double percent, int maxDecimals = 1);
QString formatPercent(double percent, int maxDecimals = 1);

}  // namespace Money
