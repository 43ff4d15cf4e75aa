#pragma once

#include "docdb/database.h"
#include "orders/customer.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

class SessionUserSource;
namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// An amount a customer owes, recorded as a sale of that customer left entirely unpaid, so that it
// counts in the customer's credit and is settled like any sale on credit. Its one line names no
// product of the catalogue, so no stock moves, and no cash transaction is written: nothing was
// received.
class ManualCreditOrder {
public:
    ManualCreditOrder(docdb::Database db, platform::KeyValueStore& store, platform::Clock& clock,
                      const SessionUserSource& session);

    struct Outcome {
        bool ok = false;
        QString message;  // translated
        QString title;
        QString orderId;  // the new order's, when ok
    };

    // The order of amount (stored units) as the database keeps it before the order record adds
    // its user, search terms, trash flag and profit: numbered numero, dated at, its line's product
    // id made of lineMs.
    static docdb::Map document(const Boutique& shop, const Customer& client, qint64 amount, const QString& numero,
                               const docdb::Map& caissier, const QDateTime& at, qint64 lineMs);

    // typed is the money field's text, read in the shop's currency. Refused, with nothing written:
    // without the right to change customers, an empty amount, an amount of 0 or less, or a text
    // that is no amount. The add itself is started, not awaited.
    QCoro::Task<Outcome> create(Boutique shop, Customer client, QString typed) const;

private:
    docdb::Database db_;
    platform::KeyValueStore& store_;
    platform::Clock& clock_;
    const SessionUserSource& session_;
};
