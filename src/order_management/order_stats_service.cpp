/*
 * Sums the orders behind the list's filters and, beside them, the cash sessions of the same
 * period. requestFor turns the filters into a Request, compute reads its query page by page, and
 * sumPage tests and sums each page on a worker thread. The parts are joined in the coroutine, so
 * the running total is not shared between threads.
 */
#include "order_management/order_stats_service.h"

#include "cash/caisse.h"
#include "foundation/offline_safe.h"
#include "orders/order_list_filter_state.h"
#include "orders/order_list_service.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace OrderStatsService {

Request requestFor(const OrderListFilterState& filters, const CashDevice& device) {
    Request r;
    r.query = OrderListService::query(filters);
    r.filters = filters.filters();
    r.includeOpenRestaurantOrders = filters.includeOpenRestaurantOrders();
    r.shop = filters.shop();
    r.cashierMargin = !r.filters.caissier.isEmpty();
    if (!filters.proFormat()) {
        // The pair holds the start first, then the end. Without a period both ends are the present
        // moment.
        if (const auto period = filters.period()) r.cashDays = OrderListFilterState::bounds(*period);
        else r.cashDays = std::make_pair(device.now(), device.now());
    }
    r.device = device;
    return r;
}

OrderStatsFigures sumPage(const std::vector<std::pair<QString, docdb::Map>>& orders, const Request& r,
                          const platform::Clock& clock) {
    OrderStatsFigures f;
    for (const auto& [id, map] : orders)
        if (r.filters.matchesClientFilters(map, r.includeOpenRestaurantOrders)) f.add(id, map, r.shop, r.cashierMargin, clock);
    return f;
}

namespace {
// Outside the coroutine: a lambda capture built inside a co_await expression is destroyed twice
// by this compiler.
QFuture<OrderStatsFigures> sumOnWorker(std::vector<std::pair<QString, docdb::Map>> orders, const Request& r,
                                       const platform::Clock& clock) {
    // The page is moved into the task, but r and clock are captured by reference. The caller must
    // keep both alive until the future finishes; compute does so by awaiting it with r in its own
    // frame.
    return QtConcurrent::run([orders = std::move(orders), &r, &clock] { return sumPage(orders, r, clock); });
}
}  // namespace

QCoro::Task<OrderStatsFigures> compute(Request r, WriteGuardService& guard, const platform::Clock& clock) {
    std::optional<QCoro::Task<qint64>> cash;
    // A QCoro task starts when it is created, so the cash read runs while the orders are paged.
    // The period's end is passed before its start.
    if (r.cashDays && r.device)
        cash.emplace(Caisse::getTotalTransactionsByDates(r.shop, r.cashDays->second, r.cashDays->first, *r.device));
    OrderStatsFigures total;
    std::exception_ptr failure;
    try {
        std::optional<docdb::DocumentSnapshot> last;
        while (true) {
            // Each page resumes after the last document of the one before. With 4500 orders the
            // pages hold 2000, 2000 and 500, and the short one ends the loop; with exactly 4000 a
            // third, empty page ends it.
            const docdb::Query page = last ? r.query.startAfter(*last).limit(pageSize) : r.query.limit(pageSize);
            const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(guard, page);
            if (snap.empty()) break;
            std::vector<std::pair<QString, docdb::Map>> orders;
            orders.reserve(snap.docs().size());
            for (const docdb::DocumentSnapshot& d : snap.docs()) orders.emplace_back(d.id(), d.data());
            QFuture<OrderStatsFigures> summing = sumOnWorker(std::move(orders), r, clock);
            const OrderStatsFigures part = co_await summing;
            total += part;
            if (snap.size() < pageSize) break;
            last = snap.docs().back();
        }
    } catch (...) {
        // C++ does not allow co_await in a catch block, so the exception is kept and thrown again
        // once the cash read is done.
        failure = std::current_exception();
    }
    // The cash read runs on; it is awaited even after a failure so that it never outlives its frame.
    if (cash) {
        try {
            total.cashTotal = co_await std::move(*cash);
        } catch (...) {
            // When both reads fail, the orders' error is the one reported.
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
    co_return total;
}

}  // namespace OrderStatsService
