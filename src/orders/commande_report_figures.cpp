/*
 * Formats and computes the small figures of an order report, giving a neutral result where a
 * figure has no meaning.
 */
#include "orders/commande_report_figures.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/percent_text.h"

#include <cmath>

namespace CommandeReportFigures {

QString percentText(qint64 amount, qint64 total) {
    // 1 out of 4 gives 25.0; a zero or negative total gives 0 instead of a division.
    const double share = total > 0 ? double(amount) / double(total) * 100.0 : 0.0;
    return Money::formatPercent(share, 1);
}

qint64 averageUnitPrice(qint64 amount, double quantity) {
    if (quantity < 1) return 0;
    return Money::roundHalfAwayFromZero(double(amount) / quantity);
}

QString quantityText(double quantity) {
    // 3.0 prints as "3" and 2.5 as "2.5". The size limit is tested before the cast, which keeps
    // huge or infinite values out of qint64.
    if (std::floor(quantity) == quantity && std::abs(quantity) < 1e15) return QString::number(qint64(quantity));
    return QString::number(quantity, 'g', 12);
}

QString priorPaymentLabel(const PriorDayPaymentStat& p) {
    QString label = AppTranslations::trParams(QStringLiteral("prior_order_payment_line"), {{QStringLiteral("number"), p.numeroCommande}});
    // Without a valid date the label ends after the order number.
    if (p.dateCommande && p.dateCommande->isValid())
        label += QStringLiteral(" · ") + Dates::dateFormat(p.dateCommande->toString(Qt::ISODateWithMs));
    return label;
}

QString stockDateText(const std::optional<QDateTime>& date) {
    if (!date || !date->isValid()) return QStringLiteral("-");
    return date->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

}  // namespace CommandeReportFigures
