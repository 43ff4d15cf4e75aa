#pragma once

#include "orders/commande_report_results.h"
#include "pdf/pdf_layout.h"
#include "reports/sales_statistics_service.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

// The A4 stock-history report of a period's orders.
namespace StockHistoryReportPdf {

inline const QString filePrefix = QStringLiteral("historique_stock");

// "periodic_report" for "du … au …", "daily_report" for "du" or an upper-case month
// abbreviation, else "report"; translated. Case-sensitive.
QString determinerTitreRapport(const QString& periodLabel);

pdf::Document build(const QString& periodLabel, const Boutique& shop, const StockHistoryResult& history);
// As the sales report's generate.
QCoro::Task<void> generate(QString periodLabel, bool download, bool includeOpenRestaurantOrders, Boutique shop,
                           SalesStatisticsService::Snapshot orders);

}  // namespace StockHistoryReportPdf
