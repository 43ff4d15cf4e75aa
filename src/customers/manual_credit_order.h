#pragma once

#include "orders/customer.h"
#include "sale/sale_write.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

// An amount a customer owes, recorded as a sale of that customer left entirely unpaid, so that it
// counts in the customer's credit and is settled like any sale on credit. Its one line names no
// product of the catalogue, so no stock moves, and no cash transaction is written: nothing was
// received. The order is written by the sale core's writer.
class ManualCreditOrder {
public:
    explicit ManualCreditOrder(const SaleWrite& writer);

    static inline const QString batchTag = QStringLiteral("creditOrder.create");

    struct Outcome {
        bool ok = false;
        QString message;  // translated
        QString title;
        QString orderId;  // the new order's, when ok
    };

    // The debt of amount (stored units) as the writer is given it: numbered numero, dated at, its
    // line's product id made of lineMs.
    static SaleDraft draft(const Boutique& shop, const Customer& client, qint64 amount, const QString& numero,
                           const QDateTime& at, qint64 lineMs);

    // typed is the money field's text, read in the shop's currency. Refused, with nothing written:
    // without the right to change customers, an empty amount, an amount of 0 or less, or a text
    // that is no amount; a batch refused within the writer's wait writes nothing either.
    QCoro::Task<Outcome> create(Boutique shop, Customer client, QString typed) const;

private:
    const SaleWrite& writer_;
};
