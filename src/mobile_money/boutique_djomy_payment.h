#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// One mobile-money payment of a shop, from the back end's overview or the payment ledger.
struct BoutiqueDjomyPayment {
    QString reference;
    QString status;  // upper case
    double amount = 0;  // stored unit of the currency
    QString devise;
    QString paymentMethod;  // carried, shown nowhere
    QString phone;
    QString source;
    std::optional<QString> createdAt;  // ISO text: sorts as it reads

    // An overview's payment: a missing status stays empty (counted only in the total).
    static BoutiqueDjomyPayment fromJson(const docdb::Map& m);
    // A "paiements_djomy" entry: a missing status is "PENDING", the amount received comes first.
    static BoutiqueDjomyPayment fromLedger(const QString& id, const docdb::Map& data);
    // The overview's form, as the back end answers it.
    docdb::Map toJson() const;
};
