#include "cash/caisse.h"

#include "clock/clock.h"
#include "foundation/dates.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "session/boutique.h"

#include <algorithm>
#include <atomic>

namespace K = CaisseKeys;
using docdb::Map;
using docdb::Value;

namespace {
// The device's time in milliseconds, past the last one given, so two transactions added in the
// same millisecond keep their order. It reads like the times of the transactions stored before.
qint64 nextSequence(const CashDevice& device) {
    static std::atomic<qint64> last{0};
    const qint64 now = device.now().toMSecsSinceEpoch();
    qint64 seen = last.load();
    qint64 next = 0;
    do {
        next = std::max(now, seen + 1);
    } while (!last.compare_exchange_weak(seen, next));
    return next;
}

QString sessionIdOf(const std::optional<QString>& caisseId, const CashDevice& device) {
    if (caisseId && !caisseId->isEmpty()) return *caisseId;
    const Value mirrored = device.store->read(LocalKeys::caisse);
    return mirrored.isString() ? mirrored.toString() : QString();
}
}  // namespace

bool Caisse::queueTransactionInBatch(qint64 amount, docdb::WriteBatch& batch, const QString& transactionId,
                                     const QString& type, const std::optional<QString>& caisseId,
                                     const std::optional<QDateTime>& timestamp, const CashDevice& device) {
    const QString id = sessionIdOf(caisseId, device);
    if (id.isEmpty()) return false;
    const PosTransaction t{transactionId, amount, type, timestamp.value_or(device.now())};
    // Each sale writes only its own document and the session's totals, never the whole list:
    // a set under the transaction's id, so a replayed batch stores it once.
    Map stored = t.toMap();
    stored.insert(K::createdAt, docdb::FieldValue::serverTimestamp());
    stored.insert(K::sequence, nextSequence(device));
    batch.set(transactionDocuments(id, device).doc(transactionId), stored);
    batch.update(find(id, device), Map{{K::totalTransactions, docdb::FieldValue::increment(amount)},
                                       {K::nombreTransactions, docdb::FieldValue::increment(qint64(1))}});
    return true;
}

QCoro::Task<QString> Caisse::unusedTransactionId(QString transactionId, std::optional<QString> caisseId,
                                                CashDevice device) {
    const QString id = sessionIdOf(caisseId, device);
    if (id.isEmpty()) co_return transactionId;
    const docdb::DocumentSnapshot own = co_await getDocOfflineSafe(transactionDocuments(id, device).doc(transactionId));
    bool used = own.exists();
    if (!used) {
        // The former form's array hides a document of the same id when both are read as one list.
        const docdb::DocumentSnapshot session = co_await getDocOfflineSafe(find(id, device));
        const Value array = session.exists() ? session.data().value(K::transactions) : Value();
        if (array.isArray())
            for (const Value& e : array.toArray())
                if (e.isMap() && e.toMap().value(K::transactionId) == Value(transactionId)) used = true;
    }
    co_return used ? transactionId + QLatin1Char('_') + newReopenSuffix() : transactionId;
}

QCoro::Task<std::optional<QString>> Caisse::resolveCaisseIdForDate(QString shopId, QDate day,
                                                                   std::optional<QString> preferredUserId,
                                                                   CashDevice device) {
    const int dayInt = Dates::dayKey(day);
    const QString preferred = preferredUserId.value_or(QString());
    if (!preferred.isEmpty()) {
        const QString baseId = dailySessionDocId(shopId, dayInt, preferred);
        const docdb::DocumentSnapshot base = co_await getDocOfflineSafe(find(baseId, device));
        if (base.exists()) co_return baseId;
    }
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(device.db.collection(K::collection)
                                                                       .whereEqualTo(K::boutiqueId, shopId)
                                                                       .whereEqualTo(K::dateOnly, dayInt));
    if (snap.empty()) co_return std::nullopt;

    auto userOf = [](const docdb::DocumentSnapshot& doc) {
        const Value u = doc.data().value(K::utilisateur);
        return u.isMap() ? records::textForm(u.toMap().value(QStringLiteral("id"))).value_or(QString()) : QString();
    };
    auto isOpen = [](const docdb::DocumentSnapshot& doc) { return doc.data().value(K::closedAt).isNull(); };
    auto isPreferred = [&](const docdb::DocumentSnapshot& doc) { return !preferred.isEmpty() && userOf(doc) == preferred; };

    const docdb::DocumentSnapshot* preferredAny = nullptr;
    const docdb::DocumentSnapshot* anyOpen = nullptr;
    for (const auto& doc : snap.docs()) {
        if (isPreferred(doc) && isOpen(doc)) co_return doc.id();
        if (!preferredAny && isPreferred(doc)) preferredAny = &doc;
        if (!anyOpen && isOpen(doc)) anyOpen = &doc;
    }
    if (preferredAny) co_return preferredAny->id();
    if (anyOpen) co_return anyOpen->id();
    co_return snap.docs().front().id();
}

QCoro::Task<bool> Caisse::queueTransactionForDateInBatch(qint64 amount, docdb::WriteBatch& batch, Boutique shop,
                                                         QDate day, QDateTime timestamp, QString transactionId,
                                                         QString type, std::optional<QString> preferredUserId,
                                                         CashDevice device) {
    const auto id = co_await resolveCaisseIdForDate(shop.id, day, preferredUserId, device);
    if (!id) co_return false;
    co_return queueTransactionInBatch(amount, batch, transactionId, type, *id, timestamp, device);
}
