/*
 * Turns orders into running totals. A stored map is decoded and handed to the overload that asks
 * the order itself for its amounts; when decoding throws, the raw money fields are summed instead.
 * operator+= joins partial sums, such as those of separate pages.
 */
#include "order_management/order_stats_figures.h"

#include "orders/commande_keys.h"

namespace K = CommandeKeys;

void OrderStatsFigures::add(const Commande& order, const Boutique& shop, bool withCashierMargin) {
    ++count;
    const qint64 paidNet = order.montantPayeNet();
    if (paidNet > 0) ++paidCount;
    paid += paidNet;
    invoiced += order.montantTtcNet();
    credit += order.credit;
    discount += order.reduction;
    profit += order.getBenefice(&shop);
    if (withCashierMargin) cashierMargin += order.getMargeCaissier(&shop);
}

void OrderStatsFigures::add(const QString& id, const docdb::Map& order, const Boutique& shop, bool withCashierMargin,
                            const platform::Clock& clock) {
    try {
        // Decoding comes before any total moves, so a record that fails to decode is counted once,
        // by the fallback below.
        add(Commande::fromJson(id, order, clock), shop, withCashierMargin);
        return;
    } catch (const std::exception&) {
        // An unreadable order still counts with what it says it cost.
    }
    ++count;
    const qint64 paidRaw = Commande::parseMoneyField(order.value(K::montantPayer));
    if (paidRaw > 0) ++paidCount;
    paid += paidRaw;
    // A record holding montantTtc 900 and montantTotal 1000 adds 900.
    invoiced += Commande::parseMoneyField(order.has(K::montantTtc) ? order.value(K::montantTtc) : order.value(K::montantTotal));
    credit += Commande::parseMoneyField(order.value(K::credit));
    discount += Commande::parseMoneyField(order.value(K::reduction));
}

// A new total must be added here too, or it is lost when pages are joined.
OrderStatsFigures& OrderStatsFigures::operator+=(const OrderStatsFigures& o) {
    count += o.count;
    paid += o.paid;
    invoiced += o.invoiced;
    credit += o.credit;
    discount += o.discount;
    profit += o.profit;
    cashierMargin += o.cashierMargin;
    cashTotal += o.cashTotal;
    paidCount += o.paidCount;
    return *this;
}
