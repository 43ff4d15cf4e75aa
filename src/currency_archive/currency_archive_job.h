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

class WriteGuardService;
namespace platform {
class Clock;
}

// One attempt at a currency change, built once: which documents still need a row and which
// still need their marks (by id: each phase reads them again page by page), and the units of
// work of the whole change (a resumed attempt counts from the first).
struct ArchiveJob {
    docdb::DocumentReference archiveRef;
    QString archiveId;
    CurrencyChangeArchive record;
    QString boutiqueId;
    QString oldDevise;
    docdb::Map boutiqueUpdates;
    ArchiveDocIds docs;
    OrderCreditByClient orderCredit;
    std::optional<InheritedArchiveRows> inherited;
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
// Each phase reads its documents again page by page and writes them as it reads: what the job
// holds at once is a page and a slice, whatever the shop's size.
class CurrencyArchivePhases {
public:
    static constexpr int kSliceSize = 80;
    // Told the phase and the units done after each committed slice (and once before a phase).
    using PersistProgress = std::function<void(const QString& phase, qint64 completed)>;

    CurrencyArchivePhases(docdb::Database db, WriteGuardService& guard, LedgerCommitter committer, const platform::Clock& clock);

    // Each kind of the earlier archives' rows, in slices of its own, marked as inherited.
    QCoro::Task<qint64> copyInheritedSnapshots(qint64 completed, const ArchiveJob& job, PersistProgress persist);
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

    // How a phase reads its documents again, and what it writes for each.
    using Read = std::function<QCoro::Task<void>(CurrencyArchiveSelection& selection, CurrencyArchiveSelection::Page page)>;
    using Write = std::function<void(LedgerBatch& batch, const docdb::DocumentSnapshot& doc)>;

private:
    // The documents read that still need work (ArchiveDocWork) written in slices.
    QCoro::Task<qint64> writeSlices(qint64 completed, const QHash<QString, quint8>& ids, quint8 work, Read read, QString phase,
                                    PersistProgress persist, Write write);
    QCoro::Task<qint64> copyInheritedKind(qint64 completed, int kind, const ArchiveJob& job, PersistProgress persist);

    docdb::Database db_;
    WriteGuardService& guard_;
    LedgerCommitter committer_;
    const platform::Clock& clock_;
};
