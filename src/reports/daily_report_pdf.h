#pragma once

#include "orders/commande_report_results.h"
#include "pdf/pdf_layout.h"
#include "reports/sales_statistics_service.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

// The A4 sales report of a period's orders.
namespace DailyReportPdf {

inline const QString filePrefix = QStringLiteral("rapport");

pdf::Document build(const QString& periodLabel, const Boutique& shop, const SalesStatisticsResult& stats);
// Computes on a worker, then prints (download no) or shares the document. A failure, a report
// past the page cap included, reaches the caller.
QCoro::Task<void> generate(QString periodLabel, bool download, bool includeOpenRestaurantOrders, Boutique shop,
                           SalesStatisticsService::Snapshot orders);

}  // namespace DailyReportPdf
