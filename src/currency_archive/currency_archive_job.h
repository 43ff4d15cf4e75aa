#pragma once

#include "currency_archive/currency_archive_selection.h"
#include "currency_archive/currency_archive_totals.h"
#include "currency_archive/currency_change_archive.h"
#include "docdb/database.h"
#include "ledger/ledger_batch.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace platform {
class Clock;
}

// One attempt at a currency change, built once: what still needs a row, what still needs its
// marks, and the units of work of the whole change (a resumed attempt counts from the first).
struct ArchiveJob {
    docdb::DocumentReference archiveRef;
    QString archiveId;
    CurrencyChangeArchive record;
    QString boutiqueId;
    QString oldDevise;
    docdb::Map boutiqueUpdates;
    ArchiveSelection toSnapshot;
    ArchiveSelection toApply;
    OrderCreditByClient orderCredit;
    std::optional<InheritedArchivePayload> inherited;
    bool writeHeader = true;
    bool applyShopUpdate = true;
    bool markCompleted = true;
    qint64 total = 0;

    qint64 pendingUnits() const;
    qint64 completedAtStart() const { return total - pendingUnits(); }
};

// The job's writes on documents, each phase in slices of 80 committed as ledger batches tagged
// "currencyArchive." with the phase's tag and the slice's number. A slice refused within its
// wait stops the phase with "Échec écriture Firestore (<tag>)."; the slices before it stay.
class CurrencyArchivePhases {
public:
    static constexpr int kSliceSize = 80;
    // Told the phase and the units done after each committed slice (and once before a phase).
    using PersistProgress = std::function<void(const QString& phase, qint64 completed)>;

    CurrencyArchivePhases(docdb::Database db, LedgerCommitter committer, const platform::Clock& clock);

    QCoro::Task<qint64> copyInheritedSnapshots(qint64 completed, const ArchiveJob& job, PersistProgress persist);
    // rows copied under their idKey field into the new archive's sub; a row without id is
    // skipped but counts in its slice.
    QCoro::Task<qint64> copyInheritedRows(qint64 completed, QString idKey, const ArchiveJob& job, PersistProgress persist,
                                          docdb::Array rows, QString sub);
    QCoro::Task<qint64> snapshotCommandes(qint64 completed, const ArchiveJob& job, PersistProgress persist);
    QCoro::Task<qint64> snapshotClients(qint64 completed, const ArchiveJob& job, PersistProgress persist);
    QCoro::Task<qint64> snapshotDepenses(qint64 completed, const ArchiveJob& job, PersistProgress persist);
    QCoro::Task<qint64> snapshotCaisses(qint64 completed, const ArchiveJob& job, PersistProgress persist);
    QCoro::Task<qint64> applyCommandes(qint64 completed, const ArchiveJob& job, PersistProgress persist);
    QCoro::Task<qint64> applyClients(qint64 completed, const ArchiveJob& job, PersistProgress persist);
    QCoro::Task<qint64> applyDepenses(qint64 completed, const ArchiveJob& job, PersistProgress persist);
    QCoro::Task<qint64> applyCaisses(qint64 completed, const ArchiveJob& job, PersistProgress persist);

    // One batch committed under "currencyArchive." + tag; fails with the slice's text.
    QCoro::Task<void> commitChunk(LedgerBatch batch, QString tag);
    static QString sliceFailure(const QString& tag);

private:
    using Write = std::function<void(LedgerBatch& batch, const docdb::DocumentSnapshot& doc)>;
    QCoro::Task<qint64> writeSlices(qint64 completed, const std::vector<docdb::DocumentSnapshot>& docs, QString phase,
                                    PersistProgress persist, Write write);

    docdb::Database db_;
    LedgerCommitter committer_;
    const platform::Clock& clock_;
};
