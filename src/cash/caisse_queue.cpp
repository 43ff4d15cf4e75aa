/*
 * Puts cash transactions into a ledger batch and finds the session and the id they go under. A
 * transaction goes to the session named by the caller, else to the one mirrored on the device; for
 * a given day the session is first looked up in the database. Nothing is committed here: the batch
 * belongs to the caller, who must commit it. A result of false means that no session was found and
 * that nothing was added to the batch.
 */
#include "cash/caisse.h"

#include "clock/clock.h"
#include "foundation/dates.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "ledger/cash_transaction.h"
#include "session/boutique.h"

namespace K = CaisseKeys;
using docdb::Map;
using docdb::Value;

namespace {
// An empty id is treated like an absent one and falls back to the mirror; an empty result means no
// session at all.
QString sessionIdOf(const std::optional<QString>& caisseId, const CashDevice& device) {
    if (caisseId && !caisseId->isEmpty()) return *caisseId;
    const Value mirrored = device.store->read(LocalKeys::caisse);
    return mirrored.isString() ? mirrored.toString() : QString();
}
}  // namespace

bool Caisse::queueTransactionInBatch(qint64 amount, LedgerBatch& ledger, const QString& transactionId,
                                     const QString& type, const std::optional<QString>& caisseId,
                                     const std::optional<QDateTime>& timestamp, const CashDevice& device) {
    const QString id = sessionIdOf(caisseId, device);
    if (id.isEmpty()) return false;
    // The ledger writes it: its own document under its id and the session's totals.
    const QDateTime now = device.now();
    // The sequence is drawn from the present time even when a timestamp is passed, so a
    // transaction dated earlier still lists in the order it was added.
    const CashTransaction t{id, transactionId, amount, type, timestamp.value_or(now), CashTransaction::nextSequence(now)};
    ledger.addCash(t);
    return true;
}

// Returns the id unchanged when the session holds no transaction under it, else the id with a new
// suffix: "t1" becomes "t1_" plus the suffix. Both stored forms are searched, the documents first.
// The arguments are taken by value because the coroutine still needs them after it suspends. A
// failed read is not caught and reaches the caller.
QCoro::Task<QString> Caisse::unusedTransactionId(QString transactionId, std::optional<QString> caisseId,
                                                CashDevice device) {
    const QString id = sessionIdOf(caisseId, device);
    if (id.isEmpty()) co_return transactionId;
    const docdb::DocumentSnapshot own = co_await getDocOfflineSafe(device.guard, transactionDocuments(id, device).doc(transactionId));
    bool used = own.exists();
    if (!used) {
        // The former form's array hides a document of the same id when both are read as one list.
        const docdb::DocumentSnapshot session = co_await getDocOfflineSafe(device.guard, find(id, device));
        const Value array = session.exists() ? session.data().value(K::transactions) : Value();
        if (array.isArray())
            for (const Value& e : array.toArray())
                if (e.isMap() && e.toMap().value(K::transactionId) == Value(transactionId)) used = true;
    }
    co_return used ? transactionId + QLatin1Char('_') + newReopenSuffix() : transactionId;
}

// Picks the session a transaction of that day belongs to, open or closed. The order of choice is
// the preferred user's base document, that user's open session, any session of that user, any open
// session, then the first one found.
QCoro::Task<std::optional<QString>> Caisse::resolveCaisseIdForDate(QString shopId, QDate day,
                                                                   std::optional<QString> preferredUserId,
                                                                   CashDevice device) {
    const int dayInt = Dates::dayKey(day);
    const QString preferred = preferredUserId.value_or(QString());
    if (!preferred.isEmpty()) {
        // The base id can be computed, so one document read may spare the query. It wins even when
        // it is closed and a suffixed session of the same day is open.
        const QString baseId = dailySessionDocId(shopId, dayInt, preferred);
        const docdb::DocumentSnapshot base = co_await getDocOfflineSafe(device.guard, find(baseId, device));
        if (base.exists()) co_return baseId;
    }
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(device.guard, device.db.collection(K::collection)
                                                                       .whereEqualTo(K::boutiqueId, shopId)
                                                                       .whereEqualTo(K::dateOnly, dayInt));
    if (snap.empty()) co_return std::nullopt;

    // A session without a usable user id gives empty text, which isPreferred never matches because
    // it requires a non-empty preferred id.
    auto userOf = [](const docdb::DocumentSnapshot& doc) {
        const Value u = doc.data().value(K::utilisateur);
        return u.isMap() ? records::textForm(u.toMap().value(QStringLiteral("id"))).value_or(QString()) : QString();
    };
    auto isOpen = [](const docdb::DocumentSnapshot& doc) { return doc.data().value(K::closedAt).isNull(); };
    auto isPreferred = [&](const docdb::DocumentSnapshot& doc) { return !preferred.isEmpty() && userOf(doc) == preferred; };

    const docdb::DocumentSnapshot* preferredAny = nullptr;
    const docdb::DocumentSnapshot* anyOpen = nullptr;
    // With A open for another user, B closed and C open for the preferred one, the loop notes A
    // and B and returns C; without C the answer is B, and without B as well it is A.
    for (const auto& doc : snap.docs()) {
        if (isPreferred(doc) && isOpen(doc)) co_return doc.id();
        if (!preferredAny && isPreferred(doc)) preferredAny = &doc;
        if (!anyOpen && isOpen(doc)) anyOpen = &doc;
    }
    if (preferredAny) co_return preferredAny->id();
    if (anyOpen) co_return anyOpen->id();
    // The empty result has already returned above, so a first document exists.
    co_return snap.docs().front().id();
}

QCoro::Task<bool> Caisse::queueTransactionForDateInBatch(qint64 amount, LedgerBatch& ledger, Boutique shop,
                                                         QDate day, QDateTime timestamp, QString transactionId,
                                                         QString type, std::optional<QString> preferredUserId,
                                                         CashDevice device) {
    const auto id = co_await resolveCaisseIdForDate(shop.id, day, preferredUserId, device);
    if (!id) co_return false;
    // The id found is passed explicitly, so the session mirrored on the device plays no part, even
    // when the day is today.
    co_return queueTransactionInBatch(amount, ledger, transactionId, type, *id, timestamp, device);
}
