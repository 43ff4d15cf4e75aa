/*
 * Works out the credit side of a checkout sale: the unpaid rest, whether the shop asks for a
 * reminder day, and the draft's credit fields built from the two.
 */
#include "checkout/checkout_credit.h"

#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"

using docdb::Value;

namespace CheckoutCredit {

namespace {
bool isDelivery(const Boutique& shop) { return shop.boutiqueType() == BoutiqueType::entrepriseLivraison; }
}  // namespace

// The upper bound is held at 0 or more, so qBound never gets a maximum below its minimum; 1000 due
// with 1200 paid gives 0.
qint64 rest(qint64 montantTtc, qint64 paye) { return qBound<qint64>(0, montantTtc - paye, qMax<qint64>(0, montantTtc)); }

bool asksReminder(const Boutique& shop) {
    return !isDelivery(shop) && !BoutiqueCargo::isCargoBoutique(shop) && !BoutiquePressing::isPressingBoutique(shop);
}

SaleDraft::Credit creditFor(const Boutique& shop, qint64 r, const std::optional<QDate>& reminder) {
    SaleDraft::Credit c;
    if (r < 1) return c;
    c.amount = r;
    if (!asksReminder(shop)) return c;
    c.rappel = false;
    if (reminder) c.reminder = Value(QDateTime(*reminder, QTime(0, 0)));
    return c;
}

}  // namespace CheckoutCredit
