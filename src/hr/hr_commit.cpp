/*
 * Awaits a batch's commit and rethrows the exception held by a refusal, so a caller sees a refused
 * save as a throw from its co_await and a normal return otherwise.
 */
#include "hr/hr_commit.h"

#include "foundation/offline_safe.h"

QCoro::Task<void> hrCommit(WriteGuardService& guard, docdb::WriteBatch batch, QString label) {
    auto commit = commitBatchOfflineSafeRefusal(guard, std::move(batch), std::move(label));
    const BatchRefusal refused = co_await commit;
    if (refused) std::rethrow_exception(refused.error);
}

QCoro::Task<void> hrCommit(WriteGuardService& guard, LedgerBatch ledger) {
    auto commit = ledger.commitTellingWhy(LedgerCommitter(guard));
    const BatchRefusal refused = co_await commit;
    if (refused) std::rethrow_exception(refused.error);
}
