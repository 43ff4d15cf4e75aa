/*
 * Computes the field changes that payments make to a stored order, and what the order looks like
 * afterwards, without writing anything. A new payment is sent as increments by payment() and
 * mirrored on a local copy by paymentApplied(). A correction goes through findEntry() first, which
 * refuses if the order has moved on since it was shown; its index then goes to change() or
 * removal(), whose absolute values applied() lays over the same stored order.
 */
#include "sale/order_payment_patch.h"

#include "foundation/record_fields.h"
#include "orders/commande.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "sale/payment_helpers.h"

#include <algorithm>

namespace K = CommandeKeys;
namespace P = PaiementKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace OrderPaymentPatch {

namespace {
qint64 money(const Map& m, const QString& key) { return Commande::parseMoneyField(m.value(key)); }

Array entries(const Map& order) {
    const Value v = order.value(K::paiements);
    // A missing or malformed list counts as no payments.
    return v.isArray() ? v.toArray() : Array{};
}

QString methodOf(const Value& entry) {
    // An unreadable entry gives an empty name instead of being skipped, so the methods stay
    // aligned with the payments. Repeats are kept for the same reason.
    return entry.isMap() ? records::textForm(entry.toMap().value(P::methode)).value_or(QString()) : QString();
}

Array methodsOf(const Array& list) {
    Array out;
    for (const Value& e : list) out.push_back(methodOf(e));
    return out;
}

QString idOf(const Map& entry) { return records::textForm(entry.value(P::id)).value_or(QString()); }

// The same payment as the one shown: amount, method and day-and-time to the second.
bool sameEntry(const Map& a, const Map& b) {
    if (money(a, P::montant) != money(b, P::montant)) return false;
    if (records::textForm(a.value(P::methode)).value_or(QString()) != records::textForm(b.value(P::methode)).value_or(QString()))
        return false;
    const Value da = a.value(P::datePaiement), db = b.value(P::datePaiement);
    if (da.isTimestamp() && db.isTimestamp())
        return da.toDateTime().toSecsSinceEpoch() == db.toDateTime().toSecsSinceEpoch();
    // When at least one date is not a timestamp, the two match only if neither is; their contents
    // are not compared.
    return da.isTimestamp() == db.isTimestamp();
}

Map withCredit(Map patch, const Map& stored, qint64 paid) {
    const qint64 ttc = total(stored);
    patch.insert(K::montantPayer, paid);
    // Keeps the credit between 0 and the total: for a total of 1000, 400 paid leaves 600, and 1200
    // paid leaves 0, not -200. The inner max keeps the upper bound from falling below the lower
    // one when the total is negative, which std::clamp does not allow.
    patch.insert(K::credit, std::clamp(ttc - paid, qint64(0), std::max(ttc, qint64(0))));
    return patch;
}
}  // namespace

Map payment(const Map& entry, qint64 amount, qint64 tip) {
    // Differences, not totals, so the patch needs no copy of the order and payments made at the
    // same time on two devices add up.
    Map patch{{K::montantPayer, docdb::FieldValue::increment(amount)},
              {K::credit, docdb::FieldValue::increment(-amount)},
              {K::paiements, docdb::FieldValue::arrayUnion(Array{entry})},
              {K::methodes, docdb::FieldValue::arrayUnion(Array{entry.value(P::methode)})}};
    if (tip > 0) patch.insert(K::pourboire, docdb::FieldValue::increment(tip));
    return patch;
}

Map paymentApplied(const Map& stored, const Map& entry, qint64 amount, qint64 tip) {
    Map out = stored;
    out.insert(K::montantPayer, money(stored, K::montantPayer) + amount);
    out.insert(K::credit, money(stored, K::credit) - amount);
    Array list = entries(stored);
    list.push_back(entry);
    out.insert(K::paiements, list);
    const Value m = stored.value(K::methodes);
    Array methods = m.isArray() ? m.toArray() : Array{};
    const Value method = entry.value(P::methode);
    // The method is added once however many payments use it, as the union in payment() does.
    if (std::find(methods.begin(), methods.end(), method) == methods.end()) methods.push_back(method);
    out.insert(K::methodes, methods);
    if (tip > 0) out.insert(K::pourboire, money(stored, K::pourboire) + tip);
    return out;
}

qint64 total(const Map& order) {
    const Value ttc = order.value(K::montantTtc);
    // A null total with tax falls back to the plain total; a stored 0 is a real value and is used.
    return ttc.isNull() ? money(order, K::montantTotal) : Commande::parseMoneyField(ttc);
}

std::optional<qsizetype> findEntry(const Map& stored, const Map& shownOrder, const Map& shown, qsizetype shownIndex) {
    const Array list = entries(stored);
    const Array seen = entries(shownOrder);
    // First pass: both lists must agree in length, order, ids and content. One payment added,
    // removed or altered elsewhere is enough to refuse, even if the chosen entry is untouched.
    if (list.size() != seen.size()) return std::nullopt;
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i) {
        if (list[i].isMap() != seen[i].isMap()) return std::nullopt;
        if (!list[i].isMap()) continue;
        const Map a = list[i].toMap(), b = seen[i].toMap();
        if (idOf(a) != idOf(b) || !sameEntry(a, b)) return std::nullopt;
    }
    const QString id = idOf(shown);
    // Second pass: an entry with an id is found by it, and one without an id by its place in the
    // list, which the first pass has shown to be the same in both.
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i)
        if (list[i].isMap() && (id.isEmpty() ? i == shownIndex : idOf(list[i].toMap()) == id))
            return sameEntry(list[i].toMap(), shown) ? std::optional<qsizetype>(i) : std::nullopt;
    return std::nullopt;
}

Map replacement(const Map& old, const QString& methode, qint64 montant, const std::optional<QString>& noCheque) {
    const Value date = old.value(P::datePaiement);
    Map entry = PaymentHelpers::buildPaiementEntry(methode, montant, date.isTimestamp() ? date.toDateTime() : QDateTime(),
                                                   noCheque);
    // Puts the stored date back exactly as it was, including one that is not a timestamp, for
    // which the builder was given an invalid date.
    entry.insert(P::datePaiement, date);
    for (const QString& kept : {P::jourAnterieur, P::dateOrigine, P::pourboire})
        if (old.contains(kept)) entry.insert(kept, old.value(kept));
    return entry;
}

Map change(const Map& stored, qsizetype index, const Map& replacement) {
    Array list = entries(stored);
    // The index must come from findEntry() on this same order, as it is not checked here.
    const qint64 oldAmount = list[index].isMap() ? money(list[index].toMap(), P::montant) : 0;
    list[index] = replacement;
    // With 700 paid, changing a payment of 300 to 500 gives 900; on a total of 1000 the credit
    // becomes 100.
    const qint64 paid = money(stored, K::montantPayer) - oldAmount + money(replacement, P::montant);
    Map patch{{K::paiements, list}, {K::methodes, methodsOf(list)}};
    patch = withCredit(std::move(patch), stored, paid);
    // A restaurant order whose balance falls below 1 is settled by the correction, so it stops
    // being a pro forma.
    if (total(stored) - paid < 1 && records::parseSwitch(stored.value(K::restaurant))) patch.insert(K::proFormat, false);
    return patch;
}

Map removal(const Map& stored, qsizetype index) {
    Array list = entries(stored);
    const qint64 amount = list[index].isMap() ? money(list[index].toMap(), P::montant) : 0;
    list.erase(list.begin() + index);
    // Never below zero: removing a payment of 700 from an order that records 500 paid gives 0.
    const qint64 paid = std::max(qint64(0), money(stored, K::montantPayer) - amount);
    return withCredit(Map{{K::paiements, list}, {K::methodes, methodsOf(list)}}, stored, paid);
}

Map applied(const Map& stored, const Map& patch) {
    Map out = stored;
    // Fits the plain values of change() and removal(). The increments of payment() would be copied
    // in unevaluated, which is why paymentApplied() exists.
    for (const auto& [k, v] : patch) out.insert(k, v);
    return out;
}

}  // namespace OrderPaymentPatch
