#include "cash/caisse.h"

#include "foundation/offline_safe.h"

#include <QSet>

#include <algorithm>

namespace K = CaisseKeys;

docdb::CollectionReference Caisse::transactionDocuments(const QString& sessionId, const CashDevice& device) {
    return device.db.collection(K::collection + QLatin1Char('/') + sessionId + QLatin1Char('/') + K::transactionsCollection);
}

// In the order added, not by the transactions' own times: an edit carries its order's time and
// would list before the sale it changes. Those stored without a sequence keep their time order;
// among equals the array's in its order, then the documents' in the order they were written. A
// transaction in both forms (a till of the former build replaying a sale this one also wrote) is
// the array's: that element is what a correction of the former form removes.
std::vector<PosTransaction> Caisse::mergeTransactions(std::vector<PosTransaction> inArray,
                                                      std::vector<PosTransaction> documents) {
    QSet<QString> ids;
    for (const auto& t : inArray) ids.insert(t.transactionId);
    std::vector<PosTransaction> out = std::move(inArray);
    for (auto& t : documents)
        if (!ids.contains(t.transactionId)) out.push_back(std::move(t));
    const auto place = [](const PosTransaction& t) { return t.sequence.value_or(t.timestamp.toMSecsSinceEpoch()); };
    std::stable_sort(out.begin(), out.end(),
                     [&place](const PosTransaction& a, const PosTransaction& b) { return place(a) < place(b); });
    return out;
}

QCoro::Task<Caisse> Caisse::withTransactions(Caisse session, CashDevice device) {
    if (session.documentsRead) co_return session;
    const docdb::QuerySnapshot snap =
        co_await getQueryOfflineSafe(device.guard, transactionDocuments(session.id, device).orderBy(K::createdAt));
    std::vector<PosTransaction> documents;
    documents.reserve(snap.docs().size());
    for (const auto& doc : snap.docs()) documents.push_back(PosTransaction::fromMap(doc.data(), device.clock));
    session.transactions = mergeTransactions(std::move(session.transactions), std::move(documents));
    session.documentsRead = true;
    co_return session;
}

QCoro::Task<std::optional<Caisse>> Caisse::read(QString id, CashDevice device) {
    const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(device.guard, find(id, device));
    if (!snap.exists()) co_return std::nullopt;
    co_return co_await withTransactions(fromJson(id, snap.data(), device.clock), device);
}
