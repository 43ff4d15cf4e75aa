#pragma once

#include "orders/commande_report_results.h"
#include "pdf/pdf_layout.h"
#include "reports/sales_statistics_service.h"

#include <QCoro/QCoroTask>
#include <QString>

// A year of orders takes a while to count: the figures are computed on a worker so that the
// caller's wait overlay keeps being drawn.
namespace ReportWorker {

QCoro::Task<SalesStatisticsResult> salesStatistics(SalesStatisticsService::Snapshot orders, bool includeOpenRestaurantOrders);
QCoro::Task<StockHistoryResult> stockHistory(SalesStatisticsService::Snapshot orders, bool includeOpenRestaurantOrders);
// Lays the document out first: the print path would drop a document past its page cap without
// a word, so the cap's error reaches the caller here.
QCoro::Task<void> handOver(QString name, pdf::Document document, bool download);

}  // namespace ReportWorker
