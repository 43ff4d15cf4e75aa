#pragma once

#include "docdb/database.h"
#include "foundation/offline_safe.h"
#include "ledger/cash_transaction.h"
#include "ledger/ledger_entry.h"
#include "ledger/lot_stock.h"
#include "ledger/sale_stock.h"
#include "ledger/stock_write.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class WriteGuardService;

// How a ledger batch reaches the database: the offline-safe commit through the write guard
// (yes once committed, or still pending after its bounded wait of 1,200 ms, a later failure
// being reported to the guard), or a test's stand-in that says only yes or no.
class LedgerCommitter {
public:
    using Fake = std::function<QCoro::Task<bool>(docdb::WriteBatch batch, QString tag)>;

    explicit LedgerCommitter(WriteGuardService& guard) : guard_(&guard) {}
    explicit LedgerCommitter(Fake fake) : fake_(std::move(fake)) {}
    // The fake when one is given, else the guard's commit (a writer's test seam).
    LedgerCommitter(WriteGuardService& guard, Fake fake) : guard_(&guard), fake_(std::move(fake)) {}

    QCoro::Task<bool> commit(docdb::WriteBatch batch, QString tag) const;
    // The same, telling why a batch was refused within the wait (a fake's refusal has no why).
    QCoro::Task<BatchRefusal> commitTellingWhy(docdb::WriteBatch batch, QString tag) const;

private:
    WriteGuardService* guard_ = nullptr;
    Fake fake_;
};

// One business document (or several of one operation), the stock it moves and its cash
// transaction, committed once with a tag: all of it is written or none. Every write of an
// order, of stock or of money goes through one; the faces over it (SaleWrite,
// Caisse::queueTransactionInBatch, DepenseService, the supplier balances, a place's stock)
// queue into it by its documents, its entries, its stock and lots and its cash, never into the
// plain batch beneath. Reads made while filling it (the stock before its increment, the lots)
// go through the offline-safe reader; nothing is sent before commit.
class LedgerBatch {
public:
    LedgerBatch(docdb::Database db, QString tag);

    const docdb::Database& db() const { return db_; }
    const QString& tag() const { return tag_; }

    // The operation's documents, written as given.
    LedgerBatch& set(const docdb::DocumentReference& ref, const docdb::Map& data,
                     const std::optional<docdb::SetOptions>& options = std::nullopt);
    // Refused, and the whole batch with it, when the document exists (a payslip made twice).
    LedgerBatch& create(const docdb::DocumentReference& ref, const docdb::Map& data);
    LedgerBatch& update(const docdb::DocumentReference& ref, const docdb::Map& fields);
    LedgerBatch& remove(const docdb::DocumentReference& ref);
    // A caller's entries, written in their order.
    LedgerBatch& add(const LedgerEntry& entry);
    LedgerBatch& add(const LedgerEntries& entries);

    // Shop-floor stock by increments against the stock read now through guard, floored at 0
    // (StockWrite).
    QCoro::Task<void> addStock(std::vector<StockDelta> deltas, WriteGuardService& guard);
    // Product id to signed base units, the storefront's copy following.
    QCoro::Task<void> addStock(QuantiteMap quantites, WriteGuardService& guard);

    // A sale's stock against what it took before, lots included (StockWrite::queueSaleStock).
    QCoro::Task<void> addSaleStock(QString boutiqueId, bool shopTracksExpiry, QList<Panier> lines, QuantiteMap soldNow,
                                   QuantiteMap appliedBefore, WriteGuardService& guard);
    // A lot created or topped up; the product's new next expiry (LotProduit::applyEntree).
    std::optional<QString> addLotEntry(const std::optional<QString>& prochaineCourante, const QString& boutiqueId,
                                       const QString& datePeremption, const std::optional<QString>& entrepriseId,
                                       const QString& numeroLot, const QString& produitId,
                                       const std::optional<QString>& produitNom, qint64 quantite);
    // An exit taken from the lots, earliest expiry first (LotProduit::consumeFefo).
    QCoro::Task<LotProduit::Consommation> consumeLots(QString boutiqueId, QString produitId, qint64 quantite,
                                                      WriteGuardService& guard);

    // One cash transaction into a session already resolved (the cash sessions resolve it:
    // Caisse::queueTransactionInBatch).
    void addCash(const CashTransaction& transaction);

    int size() const { return batch_.size(); }
    bool committed() const { return committed_; }

    // Committed once (a second call throws "failed-precondition"). False when refused within the
    // bounded wait; nothing of it is kept then.
    QCoro::Task<bool> commit(LedgerCommitter committer);
    QCoro::Task<BatchRefusal> commitTellingWhy(LedgerCommitter committer);
    // Left to run: its outcome goes to the guard, which shows a refusal (a payment the screen
    // does not wait for).
    void commitInBackground(const LedgerCommitter& committer);
    // Into a database transaction instead (a correction reads the order and writes in one).
    void queueInto(docdb::Transaction& transaction);

private:
    docdb::WriteBatch take();

    docdb::Database db_;
    QString tag_;
    docdb::WriteBatch batch_;
    bool committed_ = false;
};
