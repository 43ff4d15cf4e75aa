#include "backend/djomy_payout_executor.h"

#include <QDebug>

namespace backend {

QCoro::Task<void> OperatorPayoutExecutor::submit(docdb::Database, QString payoutId, docdb::Map) {
    // Only the id: the payout names a beneficiary and a phone.
    qInfo("backend: payout %s recorded, waiting for an operator", qPrintable(payoutId));
    co_return;
}

}  // namespace backend
