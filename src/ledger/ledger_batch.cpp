/*
 * Gathers documents, stock, lots and cash into one write batch and hands that batch over whole, a
 * single time. The plain writes and the cash are queued at once, while the stock and lot methods
 * read the database first, so their tasks must be awaited before the batch is committed. The
 * commit methods and queueInto all pass through take(), which holds the one-time rule.
 * LedgerCommitter then chooses between the fake and the guard.
 */
#include "ledger/ledger_batch.h"

#include "errors/error.h"
#include "foundation/write_guard_service.h"

#include <stdexcept>

QCoro::Task<bool> LedgerCommitter::commit(docdb::WriteBatch batch, QString tag) const {
    // A fake wins even when a guard was given too, so a test never reaches the database through
    // this path.
    if (fake_) co_return co_await fake_(std::move(batch), std::move(tag));
    co_return co_await commitBatchOfflineSafe(*guard_, std::move(batch), std::move(tag));
}

QCoro::Task<BatchRefusal> LedgerCommitter::commitTellingWhy(docdb::WriteBatch batch, QString tag) const {
    if (fake_) {
        const bool ok = co_await fake_(std::move(batch), std::move(tag));
        // A null exception pointer means the batch went through. The fake only says yes or no, so
        // its no becomes a generic error to keep the refusal non-null.
        co_return BatchRefusal{ok ? std::exception_ptr() : std::make_exception_ptr(std::runtime_error("refused"))};
    }
    co_return co_await commitBatchOfflineSafeRefusal(*guard_, std::move(batch), std::move(tag));
}

LedgerBatch::LedgerBatch(docdb::Database db, QString tag) : db_(std::move(db)), tag_(std::move(tag)), batch_(db_.batch()) {}

LedgerBatch& LedgerBatch::set(const docdb::DocumentReference& ref, const docdb::Map& data,
                              const std::optional<docdb::SetOptions>& options) {
    batch_.set(ref, data, options.value_or(docdb::SetOptions{}));
    return *this;
}

LedgerBatch& LedgerBatch::create(const docdb::DocumentReference& ref, const docdb::Map& data) {
    batch_.create(ref, data);
    return *this;
}

LedgerBatch& LedgerBatch::update(const docdb::DocumentReference& ref, const docdb::Map& fields) {
    batch_.update(ref, fields);
    return *this;
}

LedgerBatch& LedgerBatch::remove(const docdb::DocumentReference& ref) {
    batch_.remove(ref);
    return *this;
}

// The entry's kind plays no part here: op alone picks the write, and a set goes in without
// options.
LedgerBatch& LedgerBatch::add(const LedgerEntry& entry) {
    switch (entry.op) {
    case LedgerEntry::Op::set: return set(entry.ref, entry.data);
    case LedgerEntry::Op::update: return update(entry.ref, entry.data);
    case LedgerEntry::Op::remove: return remove(entry.ref);
    }
    return *this;
}

LedgerBatch& LedgerBatch::add(const LedgerEntries& entries) {
    for (const LedgerEntry& entry : entries) add(entry);
    return *this;
}

// The batch is passed by reference and filled after the reads, so this object must stay in place
// until the task ends.
QCoro::Task<void> LedgerBatch::addStock(std::vector<StockDelta> deltas, WriteGuardService& guard) {
    co_await StockWrite::queueIncrements(batch_, std::move(deltas), db_, guard);
}

QCoro::Task<void> LedgerBatch::addStock(QuantiteMap quantites, WriteGuardService& guard) {
    co_await StockWrite::queueMap(batch_, std::move(quantites), db_, guard);
}

QCoro::Task<void> LedgerBatch::addSaleStock(QString boutiqueId, bool shopTracksExpiry, QList<Panier> lines, QuantiteMap soldNow,
                                             QuantiteMap appliedBefore, WriteGuardService& guard) {
    co_await StockWrite::queueSaleStock(batch_, std::move(boutiqueId), shopTracksExpiry, std::move(lines), std::move(soldNow),
                                        std::move(appliedBefore), db_, guard);
}

// Only the lot's document is queued. Writing the returned expiry to the product is left to the
// caller.
std::optional<QString> LedgerBatch::addLotEntry(const std::optional<QString>& prochaineCourante, const QString& boutiqueId,
                                                const QString& datePeremption, const std::optional<QString>& entrepriseId,
                                                const QString& numeroLot, const QString& produitId,
                                                const std::optional<QString>& produitNom, qint64 quantite) {
    return LotProduit::applyEntree(prochaineCourante, batch_, boutiqueId, datePeremption, entrepriseId, numeroLot, produitId,
                                   produitNom, quantite, db_);
}

// Takes from the lots alone; the product's own stock needs its own delta, as queueSaleStock does
// with the result's expiry field.
QCoro::Task<LotProduit::Consommation> LedgerBatch::consumeLots(QString boutiqueId, QString produitId, qint64 quantite,
                                                               WriteGuardService& guard) {
    co_return co_await LotProduit::consumeFefo(batch_, std::move(boutiqueId), std::move(produitId), quantite, db_, guard);
}

void LedgerBatch::addCash(const CashTransaction& transaction) { transaction.queue(batch_, db_); }

docdb::WriteBatch LedgerBatch::take() {
    if (committed_)
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::FailedPrecondition), dorvik::kUnknownErrorKey,
                            QStringLiteral("ledger batch %1 committed twice").arg(tag_));
    // Marked before the outcome is known, so a refused batch cannot be sent again from this
    // object: a retry fills a new one.
    committed_ = true;
    docdb::WriteBatch out = std::move(batch_);
    batch_ = db_.batch();
    return out;
}

QCoro::Task<bool> LedgerBatch::commit(LedgerCommitter committer) {
    co_return co_await committer.commit(take(), tag_);
}

QCoro::Task<BatchRefusal> LedgerBatch::commitTellingWhy(LedgerCommitter committer) {
    co_return co_await committer.commitTellingWhy(take(), tag_);
}

namespace {
// Takes its arguments by value because the caller does not wait: the coroutine keeps its own
// committer, batch and tag until the commit ends. The yes or no is dropped here.
QCoro::Task<void> startCommit(LedgerCommitter committer, docdb::WriteBatch batch, QString tag) {
    co_await committer.commit(std::move(batch), std::move(tag));
}
}  // namespace

// take() runs in the caller, so a second commit throws here at once rather than in the background.
void LedgerBatch::commitInBackground(const LedgerCommitter& committer) {
    runInBackground(startCommit(committer, take(), tag_), logBackgroundFailure(tag_));
}

// Counts as the batch's one commit, so a later commit() throws.
void LedgerBatch::queueInto(docdb::Transaction& transaction) { transaction.queue(take().writes()); }
