/*
 * Runs the two report calculations on a pool thread and delivers finished documents. Each
 * calculation has a plain function that starts it and returns a future, and a coroutine that
 * awaits that future, so the caller is suspended and not blocked.
 */
#include "reports/report_worker.h"

#include "pdf/file_handle_api.h"
#include "reports/stock_history_service.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace ReportWorker {

namespace {
// Outside the coroutines: a lambda capture built inside a co_await expression is destroyed
// twice by this compiler.
QFuture<SalesStatisticsResult> statsOnWorker(SalesStatisticsService::Snapshot orders, bool open) {
    // The task owns the snapshot it was given, so the count does not depend on the caller's frame
    // staying alive.
    return QtConcurrent::run([orders = std::move(orders), open] { return SalesStatisticsService::compute(orders, open); });
}
QFuture<StockHistoryResult> historyOnWorker(SalesStatisticsService::Snapshot orders, bool open) {
    return QtConcurrent::run([orders = std::move(orders), open] { return StockHistoryService::compute(orders, open); });
}
}  // namespace

QCoro::Task<SalesStatisticsResult> salesStatistics(SalesStatisticsService::Snapshot orders, bool includeOpenRestaurantOrders) {
    QFuture<SalesStatisticsResult> f = statsOnWorker(std::move(orders), includeOpenRestaurantOrders);
    co_return co_await f;
}

QCoro::Task<StockHistoryResult> stockHistory(SalesStatisticsService::Snapshot orders, bool includeOpenRestaurantOrders) {
    QFuture<StockHistoryResult> f = historyOnWorker(std::move(orders), includeOpenRestaurantOrders);
    co_return co_await f;
}

// The page count is asked for its side effect, the layout, and its result is dropped. It has to
// come before the document is moved into the print call.
QCoro::Task<void> handOver(QString name, pdf::Document document, bool download) {
    (void)document.pageCount();
    QCoro::Task<void> out = FileHandleApi::printDocument(std::move(name), std::move(document), download);
    co_await out;
}

}  // namespace ReportWorker
