#include "foundation/percent_text.h"

#include "foundation/money.h"

#include <algorithm>
#include <cmath>

namespace Money {

QString formatPercentNumber(double percent, int maxDecimals) {
    // Beyond any share or rate: no text of such a number is a percentage worth reading.
    if (!std::isfinite(percent) || std::fabs(percent) > 1e12) return QStringLiteral("0");
    QString out = formatFrenchNumber(percent, std::max(0, maxDecimals));
    if (out.contains(QLatin1Char(','))) {
        while (out.endsWith(QLatin1Char('0'))) out.chop(1);
        if (out.endsWith(QLatin1Char(','))) out.chop(1);
    }
    if (out == QStringLiteral("-0")) out = QStringLiteral("0");
    return out;
}

QString formatPercent(double percent, int maxDecimals) { return formatPercentNumber(percent, maxDecimals) + QStringLiteral(" %"); }

}  // namespace Money
