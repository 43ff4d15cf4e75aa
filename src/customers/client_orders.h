#pragma once

#include "docdb/database.h"
#include "orders/commande.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

class WriteGuardService;

// A customer's orders as the customer detail shows them, and the figures it draws from them.
namespace ClientOrders {

// The customer's sales of the shop (no pro-forma, nothing trashed), newest first, whole.
docdb::Query query(const docdb::Database& db, const QString& shopId, const QString& clientId);
// The query read through the offline-safe path, orders of a currency-change archive left out.
// Fails with the read's error, or with a record's when an order cannot be read.
QCoro::Task<std::vector<Commande>> load(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock,
                                        QString shopId, QString clientId);

// One entry of a ranking: its name and its value (units, or money in the stored unit).
struct Ranked {
    QString name;
    qint64 value = 0;
    friend bool operator==(const Ranked&, const Ranked&) = default;
};

struct Figures {
    int count = 0;
    qint64 totalPurchases = 0;   // the orders' totals with VAT
    qint64 totalPayments = 0;    // "montant_payer"
    qint64 remainingCredit = 0;  // "credit"
    // Largest value first; equal values keep the order they were first met in.
    std::vector<Ranked> products;    // units bought, a line's quantity truncated (none: 1)
    std::vector<Ranked> categories;  // list sale price × those units
};
// Throws records::RecordError for a line that is not a map.
Figures figures(const std::vector<Commande>& orders);

}  // namespace ClientOrders
