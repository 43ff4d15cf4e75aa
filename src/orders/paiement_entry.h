#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One entry of an order's "paiements", read as stored: the checkout writes it, the order
// reads its amount and whether it refunds a defective return.
struct PaiementEntry {
    QString id;
    qint64 montant = 0;  // money reading; a refund may be negative
    std::optional<QDateTime> datePaiement;
    bool retourDefectueux = false;  // true, 1 or "true"

    static PaiementEntry fromJson(const docdb::Map& map);
    // The one flag without reading the rest: the totals ask it of every payment, and reading
    // a payment's date in local time costs more than all the sums together.
    static bool refundsDefectiveReturn(const docdb::Map& map);
};
