#include "backend/access_rights.h"

#include "docdb/listeners.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"
#include "orders/paiement_entry.h"
#include "orders/paiement_keys.h"

#include <algorithm>

namespace backend::access {

namespace K = CommandeKeys;

namespace {

// What records money received: the till's payment screens write these.
const QStringList kPaymentFields = {K::montantPayer, K::paiements, K::methodes};

bool paysOrders(const Rights& rights) { return rights.hasEveryRight() || rights.may(UserAction::effectuerDesPaiements); }

// A defective return's refund: the list kept as it was with refund lines of returns appended,
// each paying money out, and nothing else of the payments changed.
bool onlyAddsReturnRefunds(const docdb::Map& before, const docdb::Map& after) {
    const docdb::Value was = before.value(K::paiements);
    const docdb::Value now = after.value(K::paiements);
    const docdb::Array old = was.isArray() ? was.toArray() : docdb::Array();
    if (!now.isArray() || now.toArray().size() <= old.size()) return false;
    const docdb::Array list = now.toArray();
    for (size_t i = 0; i < list.size(); ++i) {
        if (i < old.size()) {
            if (!(list[i] == old[i])) return false;
            continue;
        }
        if (!list[i].isMap()) return false;
        const docdb::Map entry = list[i].toMap();
        if (!PaiementEntry::refundsDefectiveReturn(entry) || moneyAt(entry, PaiementKeys::montant) >= 0) return false;
    }
    return true;
}

}  // namespace

// A sale records what it was paid as it creates the order; afterwards only the payment right
// changes it. Without it, what the order owes goes down only as far as its total does (an edit
// that takes lines off), never by marking it paid.
void checkOrderPayment(const Rights& rights, const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after) {
    if (!before || !after || paysOrders(rights)) return;
    const QStringList changed = changedFields(&*before, &*after);
    // Who records defective returns pays their refunds out, and records no other payment.
    const bool refundsReturns = rights.may(UserAction::creerRetourDefectueux) && onlyAddsReturnRefunds(*before, *after);
    for (const QString& field : kPaymentFields)
        if (changed.contains(field) && !(field == K::paiements && refundsReturns)) denied(QStringLiteral("Your role does not allow recording payments (%1)").arg(field));
    if (!changed.contains(K::credit)) return;
    const qint64 owedLess = moneyAt(before, K::credit) - moneyAt(after, K::credit);
    const qint64 costsLess = std::max(moneyAt(before, K::montantTotal) - moneyAt(after, K::montantTotal),
                                      moneyAt(before, K::montantTtc) - moneyAt(after, K::montantTtc));
    if (owedLess > std::max<qint64>(costsLess, 0))
        denied(QStringLiteral("Your role does not allow recording payments (%1)").arg(K::credit));
}

// Where the batch posts cash and changes what orders already stored were paid, the two agree:
// a payment, its correction or an order's edit posts exactly what it changed.
void checkOrderPaymentBatch(const std::vector<docdb::ChangedDocument>& changes) {
    qint64 posted = 0;
    bool cash = false;
    qint64 paid = 0;
    bool repaid = false;
    for (const auto& c : changes) {
        if (!sessionOfTransaction(c.path).isEmpty() && !(c.before && c.after)) {
            cash = true;
            posted += (c.after ? 1 : -1) * moneyAt(c.after ? c.after : c.before, QStringLiteral("amount"));
            continue;
        }
        if (c.collection != K::collection || !c.after) continue;
        const qint64 change = moneyAt(c.after, K::montantPayer) - moneyAt(c.before, K::montantPayer);
        paid += change;
        if (c.before && change != 0) repaid = true;
    }
    if (cash && repaid && posted != paid)
        denied(QStringLiteral("A payment is posted to the cash session for what it changes: %1 posted, %2 paid").arg(posted).arg(paid));
}

}  // namespace backend::access
