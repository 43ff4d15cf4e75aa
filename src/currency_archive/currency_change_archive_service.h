#pragma once

#include "currency_archive/currency_archive_job.h"
#include "currency_archive/currency_change_archive.h"
#include "docdb/database.h"
#include "ledger/ledger_batch.h"
#include "shop_admin/currency_change_archiver.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// What the currency change is made from: the database and its write guard, this device's local
// store (the archive to resume), the clock of every mark, who is signed in (the right, the
// archive's author), and what a change leaves behind on this device (the user's cart, edited
// order and cash session). commit stands in for the ledger's commit in tests.
struct CurrencyArchiveSources {
    docdb::Database db;
    WriteGuardService& guard;
    platform::KeyValueStore& store;
    platform::Clock& clock;
    const SessionUserSource& session;
    std::function<void()> clearLocalWork;
    LedgerCommitter::Fake commit = {};
};

// A shop's currency change as a resumable job: it archives the old currency's orders, customers,
// expenses and cash sessions, neutralises them, and applies the new settings to the shop last.
// A failure marks the archive failed and keeps its id on this device; the next attempt with the
// same currencies resumes it, and one on another device finds it among the shop's archives.
class CurrencyChangeArchiveService : public CurrencyChangeArchiver {
public:
    explicit CurrencyChangeArchiveService(CurrencyArchiveSources sources);

    QCoro::Task<CurrencyArchiveSummary> preview(Boutique shop) override;
    QCoro::Task<QString> archiveAndApplyBoutiqueUpdate(QString oldDevise, Boutique shop, docdb::Map map, QString newDevise,
                                                       Progress progress, std::optional<QString> resumeArchiveId) override;

    // The archive kept on this device for a shop; none when there is none or the store fails.
    std::optional<QString> peekPendingArchiveId(const QString& boutiqueId) const;

    // The shop's archives, newest first, as they change (the job's progress included).
    docdb::ListenerRegistration watchArchives(const QString& boutiqueId, docdb::QueryCallback onNext,
                                              docdb::ErrorCallback onError) const;
    // The rows of one archive's subcollections.
    QCoro::Task<docdb::Array> fetchArchiveVentes(QString archiveId) const;
    QCoro::Task<docdb::Array> fetchArchiveClients(QString archiveId) const;
    QCoro::Task<docdb::Array> fetchArchiveDepenses(QString archiveId) const;
    QCoro::Task<docdb::Array> fetchArchiveCaisses(QString archiveId) const;

    static inline const QString shopMissing = QStringLiteral("Boutique introuvable pour archivage devise.");

private:
    QCoro::Task<ArchiveJob> prepareJob(QString oldDevise, Boutique shop, docdb::Map updates, QString newDevise,
                                       std::optional<QString> resumeId);
    QCoro::Task<ArchiveJob> buildJobFromArchive(docdb::DocumentSnapshot stored, Boutique shop, docdb::Map updates,
                                                QString oldDevise, QString newDevise);
    QCoro::Task<std::optional<QString>> findUnfinished(QString boutiqueId, QString oldDevise, QString newDevise);
    // Clears kNeedsRow of the documents whose row the archive's sub already holds.
    QCoro::Task<void> dropRowsWritten(docdb::DocumentReference archive, QString sub, QHash<QString, quint8>& docs);
    QCoro::Task<void> executeJob(const ArchiveJob& job, Progress progress);
    QCoro::Task<void> finalize(const ArchiveJob& job);
    void markArchiveFailed(const docdb::DocumentReference& archive, const QString& error);
    void savePendingJob(const QString& boutiqueId, const QString& archiveId);
    void clearPendingJob(const QString& boutiqueId);
    LedgerCommitter committer() const;

    CurrencyArchiveSources src_;
};
