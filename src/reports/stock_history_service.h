#pragma once

#include "orders/commande_report_results.h"
#include "reports/sales_statistics_service.h"

// Each sale of each product in an order snapshot with the stock its line recorded and what was
// left after it. Quantities are in base units, as stock is counted everywhere.
namespace StockHistoryService {

// Products by name in character-code order (then first appearance); each product's sales
// newest first, undated ones last.
StockHistoryResult compute(const SalesStatisticsService::Snapshot& orders, bool includeOpenRestaurantOrders);

// A timestamp in local time; any other value read from its text as ISO 8601; none otherwise.
std::optional<QDateTime> parseCommandeDate(const docdb::Value& value);

}  // namespace StockHistoryService
