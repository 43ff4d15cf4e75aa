#pragma once

#include "customers/customer_credit.h"
#include "docdb/value.h"
#include "orders/customer.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class Boutique;

// What the customer list shows, as rules a test reads without a window.
namespace ClientPageRules {

// The filter values, in the sheet's order.
namespace Filter {
inline const QString all = QStringLiteral("all");
inline const QString solde = QStringLiteral("solde");
inline const QString credit = QStringLiteral("credit");
inline const QString bon = QStringLiteral("bon");
}  // namespace Filter
const QStringList& filters();
// The sheet's label key of a filter value.
QString filterLabelKey(const QString& filter);

inline constexpr int kPageSize = 10;

// Whether the customer passes the filter, given its credit total.
bool matches(const QString& filter, const Customer& customer, qint64 totalCredit, bool comptesOn);
// A customer whose summary is not in yet: tested with no credit, except under "credit", where a
// card stays shown and a table row stays hidden until it comes.
bool matchesWhileLoading(const QString& filter, const Customer& customer, bool comptesOn, bool tableRow);

// The card's red chip: "Crédit: 1 335 FG (2 commandes)".
QString creditChip(const CustomerCreditInfo& info, const QString& currency);
// The reminder badge: empty at 0 (no badge), the number below 100, "99+" from 100.
QString reminderBadge(int count);
// The SMS campaign can be opened once the shop has a sender name, even an empty one; the entry
// shows either way, and says what is needed while it cannot.
bool smsCampaignReady(const Boutique& shop);

// Where the orders sheet stands in a window of that size: a phone's full width from the bottom
// with its top corners rounded, else a centred panel rounded all round.
struct OrdersSheet {
    QRect rect;
    int radius = 20;
    bool topCornersOnly = false;
};
OrdersSheet ordersSheet(const QSize& window, bool mobile);

}  // namespace ClientPageRules
