/*
 * Corrects stored cash sessions and builds the sums and the history query over them. Corrections
 * pass requireManagement before anything is written, and the two clear methods reach it through
 * update. Totals go from a day range to a query, then through sumSessions to sumCaisseBalance for
 * each session document. Queries made for a cashier are narrowed to his own sessions.
 */
#include "cash/caisse.h"

#include "clock/clock.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "ledger/ledger_batch.h"
#include "roles/default_role_permissions.h"
#include "session/boutique.h"

namespace K = CaisseKeys;
using docdb::Map;
using docdb::Value;

namespace {

const QString kAccessDenied = QStringLiteral("access_denied");

void requireManagement(const Caisse& c, const CashDevice& device) {
    const auto user = device.user ? device.user() : std::nullopt;
    // An empty user id never counts as the owner, so a session stored without a user does not
    // match a user without an id. With no signed-in user the correction is refused.
    const bool own = user && !user->id.isEmpty() && c.utilisateur.value(QStringLiteral("id")).toString() == user->id;
    if (own || (user && user->canManageEntreprise())) return;
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::PermissionDenied), kAccessDenied,
                        QStringLiteral("correction of cash session %1").arg(c.id));
}

bool isCaissier(const std::optional<Utilisateur>& user) { return user && user->role == RoleNames::caissier; }

QCoro::Task<qint64> sumSessions(docdb::Query query, const platform::Clock& clock) {
    const docdb::QuerySnapshot snap = co_await query.get();
    qint64 total = 0;
    // Sessions are summed from their documents alone, without fetching their transaction
    // documents. One session that throws ends the whole sum.
    for (const auto& doc : snap.docs()) total += Caisse::sumCaisseBalance(doc.data(), doc.id(), clock);
    co_return total;
}

// Both bounds are included, so the same day given twice selects exactly that day.
docdb::Query dayRange(const CashDevice& device, const QString& shopId, int from, int to) {
    docdb::Query q = device.db.collection(K::collection)
                         .whereEqualTo(K::boutiqueId, shopId)
                         .whereGreaterThanOrEqualTo(K::dateOnly, from)
                         .whereLessThanOrEqualTo(K::dateOnly, to);
    const auto user = device.user ? device.user() : std::nullopt;
    if (isCaissier(user)) q = q.whereEqualTo(K::utilisateurId, user->id);
    return q;
}

}  // namespace

// Only the stored document is written; this object keeps its old values, so a caller that goes on
// using it must read it again.
void Caisse::update(const docdb::Map& fields, const CashDevice& device) const {
    requireManagement(*this, device);
    guardedUpdate(device.guard, find(id, device), fields);
}

// Only the stored transaction equal to the chosen one goes, not every element that shares its id.
QCoro::Task<void> Caisse::removeTransaction(PosTransaction transaction, CashDevice device) const {
    requireManagement(*this, device);
    // Copied before the first co_await: the session object may be gone when the task resumes, so
    // no member is used after this point.
    const QString sessionId = id;
    const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(device.guard, find(sessionId, device));
    const Value stored = snap.data().value(K::transactions);
    if (stored.isArray()) {
        for (const Value& e : stored.toArray()) {
            if (!e.isMap() || !PosTransaction::fromMap(e.toMap(), device.clock).sameAs(transaction)) continue;
            LedgerBatch removal(device.db, QStringLiteral("caisse.removeTransaction"));
            // The stored element itself is passed, not one rebuilt with toMap: arrayRemove matches
            // whole values, and an amount stored as the text "500" would differ from the number
            // 500. The task ends without waiting for this commit.
            removal.update(find(sessionId, device), Map{{K::transactions, docdb::FieldValue::arrayRemove({e})}});
            removal.commitInBackground(LedgerCommitter(device.guard));
            co_return;
        }
    }
    // The transaction is not in the array, so it can only be a document, and those are found by
    // id.
    if (transaction.transactionId.isEmpty()) co_return;
    const docdb::DocumentReference ref = transactionDocuments(sessionId, device).doc(transaction.transactionId);
    const docdb::DocumentSnapshot own = co_await getDocOfflineSafe(device.guard, ref);
    // A document with the same id but another amount, type or time is not the chosen transaction
    // and stays.
    if (!own.exists() || !PosTransaction::fromMap(own.data(), device.clock).sameAs(transaction)) co_return;
    LedgerBatch removal(device.db, QStringLiteral("caisse.removeTransaction"));
    removal.remove(ref);
    // The document and the running totals change in one batch, as balances are taken from the
    // totals without reading the documents. Removing a movement of -400 raises the total by 400
    // and lowers the count by 1. Increments leave room for additions made meanwhile by other
    // devices.
    removal.update(find(sessionId, device), Map{{K::totalTransactions, docdb::FieldValue::increment(-transaction.amount)},
                                                {K::nombreTransactions, docdb::FieldValue::increment(qint64(-1))}});
    co_await removal.commit(LedgerCommitter(device.guard));
}

void Caisse::clearClosingAmount(const CashDevice& device) const { update(Map{{K::closingAmount, Value()}}, device); }

void Caisse::clearInitialAmount(const CashDevice& device) const { update(Map{{K::initialAmount, 0}}, device); }

qint64 Caisse::sumCaisseBalance(const docdb::Map& map, const QString& id, const platform::Clock& clock) {
    const Value archive = map.value(K::currencyArchiveId);
    if (archive.isString() && !archive.toString().isEmpty()) return 0;
    // The array is taken out before fromJson, which would throw on a malformed one; here elements
    // that are not maps are skipped instead. The other fields are still checked. An opening amount
    // of 10000, a running total of 300 and array amounts of 500 and -200 give 10600.
    Map withoutTransactions = map;
    withoutTransactions.remove(K::transactions);
    qint64 balance = fromJson(id, withoutTransactions, clock).initialAmount;
    balance += records::intOr(map, K::totalTransactions, 0);
    const Value transactions = map.value(K::transactions);
    if (!transactions.isArray()) return balance;
    for (const Value& e : transactions.toArray())
        if (e.isMap()) balance += PosTransaction::fromMap(e.toMap(), clock).amount;
    return balance;
}

QCoro::Task<qint64> Caisse::getTotalTransactions(Boutique shop, std::optional<QDateTime> date, CashDevice device) {
    const int day = Dates::dateTimeToInt(date.value_or(device.now()));
    co_return co_await sumSessions(dayRange(device, shop.id, day, day), device.clock);
}

QCoro::Task<qint64> Caisse::getTotalTransactionsByDates(Boutique shop, std::optional<QDateTime> end,
                                                        std::optional<QDateTime> start, CashDevice device) {
    // A missing start means now and a missing end means the start, so a start alone covers one day
    // and neither covers today.
    const QDateTime from = start.value_or(device.now());
    const QDateTime to = end.value_or(from);
    co_return co_await sumSessions(dayRange(device, shop.id, Dates::dateTimeToInt(from), Dates::dateTimeToInt(to)),
                                  device.clock);
}

docdb::Query Caisse::buildBaseQuery(const Boutique& shop, const std::optional<std::pair<QDateTime, QDateTime>>& range,
                                    const CashDevice& device) {
    docdb::Query q = device.db.collection(K::collection).whereEqualTo(K::boutiqueId, shop.id);
    if (range) {
        q = q.whereGreaterThanOrEqualTo(K::dateOnly, Dates::dateTimeToInt(range->first))
                .whereLessThanOrEqualTo(K::dateOnly, Dates::dateTimeToInt(range->second));
    } else {
        // Without a range the list has no upper bound and begins at the shop's first transaction
        // day.
        q = q.whereGreaterThanOrEqualTo(K::dateOnly, shop.transactionStartDate);
    }
    const auto user = device.user ? device.user() : std::nullopt;
    // The same narrowing as in dayRange, repeated because this query is not built there; a change
    // to who sees which sessions belongs in both.
    if (isCaissier(user)) q = q.whereEqualTo(K::utilisateurId, user->id);
    return q.orderBy(K::dateOnly, true);
}
