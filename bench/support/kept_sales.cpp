/*
 * Runs each draft through the sale writer with a commit callback that only appends the batch's
 * writes to pending_ and answers true. The queue grows over the sell calls until commitKept sends
 * it as one commit; sales made since then are not yet in the store.
 */
#include "kept_sales.h"
#include "bench_process.h"

#include "bench_sync.h"

#include "clock/clock.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"

#include <stdexcept>

namespace bench {

KeptSales::KeptSales(std::shared_ptr<docdb::LocalClient> store)
    : store_(std::move(store)),
      cashier_(Utilisateur::fromJson("U001", docdb::Map{{"id", "U001"}, {"nom", "Mariama Diallo"}})),
      session_(cashier_),
      writer_(docdb::Database(store_), benchProcess().store(), benchProcess().clock(), session_, benchProcess().guard(),
              [this](docdb::WriteBatch batch, QString) -> QCoro::Task<bool> {
                  for (const docdb::Write& w : batch.writes()) pending_.push_back(w);
                  co_return true;
              }) {}

SaleWrite::Saved KeptSales::sell(SaleDraft draft, bool trashed) {
    auto saved = sync(writer_.commit(std::move(draft), questions_));
    if (!saved) throw std::runtime_error("the writer saved no order");
    if (trashed) {
        const QString path = QStringLiteral("commandes/") + saved->orderId;
        // Matching on the path flags this order's queued write and leaves the other documents and
        // earlier sales in the queue as they were.
        for (docdb::Write& w : pending_)
            if (w.path == path) w.data.insert(QStringLiteral("trashed"), true);
        saved->order.insert(QStringLiteral("trashed"), true);
    }
    return *saved;
}

void KeptSales::commitKept() {
    sync(store_->commit(std::move(pending_), docdb::newOperationId()));
    // A moved-from vector has no promised content, so it is emptied explicitly before the next
    // sales.
    pending_.clear();
}

}  // namespace bench
