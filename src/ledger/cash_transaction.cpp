/*
 * Turns a cash movement into database writes: queue() adds the movement's document and the
 * session's new totals to the caller's batch, and leaves the commit to the caller.
 */
#include "ledger/cash_transaction.h"

#include "ledger/cash_transaction_keys.h"

#include <algorithm>
#include <atomic>

namespace K = CashTransactionKeys;
using docdb::Map;

qint64 CashTransaction::nextSequence(const QDateTime& now) {
    static std::atomic<qint64> last{0};
    const qint64 ms = now.toMSecsSinceEpoch();
    qint64 seen = last.load();
    qint64 next = 0;
    // With 1000 given last, a clock at 1000 or set back to 990 yields 1001. A failed exchange
    // reloads seen, so concurrent threads get different numbers.
    do {
        next = std::max(ms, seen + 1);
    } while (!last.compare_exchange_weak(seen, next));
    return next;
}

Map CashTransaction::toMap() const {
    return Map{{K::transactionId, id}, {K::amount, amount}, {K::type, type},
               {K::timestamp, docdb::Value(docdb::Timestamp::fromDateTime(at))}};
}

void CashTransaction::queue(docdb::WriteBatch& batch, const docdb::Database& db) const {
    const docdb::DocumentReference session = db.collection(K::sessions).doc(sessionId);
    Map stored = toMap();
    stored.insert(K::createdAt, docdb::FieldValue::serverTimestamp());
    stored.insert(K::sequence, sequence);
    batch.set(session.collection(K::collection).doc(id), stored);
    // A negative amount lowers the total, yet still counts as one more transaction.
    batch.update(session, Map{{K::totalTransactions, docdb::FieldValue::increment(amount)},
                              {K::nombreTransactions, docdb::FieldValue::increment(qint64(1))}});
}
