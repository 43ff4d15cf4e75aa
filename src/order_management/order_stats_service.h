#pragma once

#include "cash/cash_device.h"
#include "docdb/database.h"
#include "order_management/order_stats_figures.h"
#include "orders/order_filters.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class OrderListFilterState;

// The figures of exactly the orders the order list shows: the list's query read in pages
// through the offline-safe read, each page tested, decoded and summed on a worker so that the
// screen never waits, and beside it the period's cash sessions.
namespace OrderStatsService {

inline constexpr int pageSize = 2000;

struct Request {
    docdb::Query query;
    OrderFilters filters;  // as the list's device-side test applies them
    bool includeOpenRestaurantOrders = false;
    Boutique shop;  // the profit's rule
    bool cashierMargin = false;
    // The cash sessions' days; none reads no cash (pro-forma mode).
    std::optional<std::pair<QDateTime, QDateTime>> cashDays;
    std::optional<CashDevice> device;  // needed with cashDays
};

// The request the screen's current filters make; with no period the cash covers today.
Request requestFor(const OrderListFilterState& filters, const CashDevice& device);

// Sums a page on the calling thread: what the worker runs, and what the benchmark compares.
OrderStatsFigures sumPage(const std::vector<std::pair<QString, docdb::Map>>& orders, const Request& request,
                          const platform::Clock& clock);

// Fails when the orders or the cash sessions cannot be read. The orders are read through guard;
// clock dates an order stored without its date.
QCoro::Task<OrderStatsFigures> compute(Request request, WriteGuardService& guard, const platform::Clock& clock);

}  // namespace OrderStatsService
