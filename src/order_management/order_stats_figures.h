#pragma once

#include "docdb/value.h"
#include "orders/commande.h"
#include "session/boutique.h"

#include <QString>

// The sums behind the order screen's figure cards, order by order with the order record's own
// formulas: paid net of after-sales refunds (never negative), the net total, the credit, the
// discount, the profit by the screen's shop and, when a cashier is chosen, his commission.
struct OrderStatsFigures {
    int count = 0;
    qint64 paid = 0;
    qint64 invoiced = 0;
    qint64 credit = 0;
    qint64 discount = 0;
    qint64 profit = 0;
    qint64 cashierMargin = 0;
    qint64 cashTotal = 0;
    int paidCount = 0;  // the orders something was paid on, as the paid card's title counts them

    // A stored order; one that cannot be read as an order adds its raw "montant_payer",
    // "montant_ttc" (else "montant_total"), "credit" and "reduction", and no profit.
    void add(const QString& id, const docdb::Map& order, const Boutique& shop, bool withCashierMargin,
             const platform::Clock& clock);
    void add(const Commande& order, const Boutique& shop, bool withCashierMargin);
    OrderStatsFigures& operator+=(const OrderStatsFigures& other);

    friend bool operator==(const OrderStatsFigures&, const OrderStatsFigures&) = default;
};
