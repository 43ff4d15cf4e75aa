#pragma once

#include "docdb/value.h"
#include "orders/commande_report_results.h"

#include <QDateTime>

#include <optional>
#include <vector>

// The figures of the sales report from the order documents a caller already read: no query,
// no write, safe on a worker thread. Malformed fields fall back and never stop the count.
namespace SalesStatisticsService {

using Snapshot = std::vector<docdb::Map>;

// The names the reports give what an order leaves out.
inline const QString otherMethod = QStringLiteral("Autre");
inline const QString noCategory = QStringLiteral("Facture");
inline const QString unknownName = QStringLiteral("Inconnu");
inline const QString notAvailable = QStringLiteral("N/A");

// A whole number: an integer as it is, a text holding one; anything else (1500.5 included) none.
std::optional<qint64> wholeNumber(const docdb::Value& value);

// Any scalar in its text form (a number stored for a name or an order number still names it);
// empty for the rest.
QString scalarText(const docdb::Value& value);

// Orders archived by a currency change never count; with open restaurant orders, a pro-forma
// counts only when it is one of them. In snapshot order.
std::vector<const docdb::Map*> visibleOrders(const Snapshot& orders, bool includeOpenRestaurantOrders);
bool isVisible(const docdb::Map& order, bool includeOpenRestaurantOrders);

// A timestamp in local time, a date-time as it is, an ISO 8601 text; none for anything else.
std::optional<QDateTime> readOrderDate(const docdb::Value& value);
// The payment was taken on another day than its order.
bool isPriorDayOrderPayment(const docdb::Map& order, const docdb::Map& payment);

// Rankings are largest first; equal figures by name, then first appearance, so that a report
// comes out the same on every run.
SalesStatisticsResult compute(const Snapshot& orders, bool includeOpenRestaurantOrders);

}  // namespace SalesStatisticsService
