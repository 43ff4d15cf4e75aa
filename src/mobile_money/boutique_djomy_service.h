#pragma once

#include "docdb/database.h"
#include "mobile_money/boutique_djomy_overview.h"
#include "mobile_money/boutique_djomy_payout_result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <algorithm>
#include <vector>

class CallableFunctions;

// A shop's mobile money as its screens see it: the back end's overview and payout requests
// through its callables, and the shop's entries of the two ledgers, which devices only read.
class BoutiqueDjomyService {
public:
    BoutiqueDjomyService(docdb::Database db, CallableFunctions& callable) : db_(std::move(db)), callable_(&callable) {}

    struct PayoutRequest {
        QString boutiqueId;
        qint64 amount = 0;  // stored unit
        QString beneficiaryName;
        QString phone;
    };

    // Fails with BoutiqueDjomyException, or the transport's error.
    QCoro::Task<BoutiqueDjomyOverview> overview(QString boutiqueId) const;
    QCoro::Task<BoutiqueDjomyPayoutResult> requestPayout(PayoutRequest request) const;
    // The shop's 200 newest payments, newest first; a failed read is logged and raised.
    QCoro::Task<std::vector<BoutiqueDjomyPayment>> ledger(QString boutiqueId) const;
    // The shop's 50 newest payouts, newest first; a failed read is logged and gives none.
    QCoro::Task<std::vector<BoutiqueDjomyPayout>> payoutLedger(QString boutiqueId) const;

    // One callable: its reply's map (empty when the reply is no map). A refusal of the back end
    // becomes BoutiqueDjomyException, a missing index being logged under the callable's name.
    QCoro::Task<docdb::Map> call(QString name, docdb::Map arguments) const;

    static inline const QString kLedgerTag = QStringLiteral("boutiqueDjomy.ledger");
    static inline const QString kPayoutLedgerTag = QStringLiteral("boutiqueDjomy.payoutLedger");

    // Newest first by the text of createdAt (none sorts as an empty text).
    template <typename T>
    static void sortNewestFirst(std::vector<T>& list);

private:
    docdb::Query newest(const QString& collection, const QString& boutiqueId, int limit) const;

    docdb::Database db_;
    CallableFunctions* callable_;
};

template <typename T>
void BoutiqueDjomyService::sortNewestFirst(std::vector<T>& list) {
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) {
        return a.createdAt.value_or(QString()) > b.createdAt.value_or(QString());
    });
}
