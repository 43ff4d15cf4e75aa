#include "currency_archive/currency_archive_job.h"

#include "cash/caisse.h"
#include "cash/currency_archive_keys.h"
#include "clock/clock.h"
#include "foundation/record_fields.h"
#include "currency_archive/currency_archive_error.h"
#include "orders/commande_keys.h"
#include "shop_admin/currency_archive_progress.h"

namespace {

namespace JK = CurrencyArchiveKeys;

const docdb::SetOptions& mergeWrite() {
    static const docdb::SetOptions merge{true, std::nullopt};
    return merge;
}

docdb::Value copied(const docdb::Map& data, const QString& key) {
    const docdb::Value* v = data.find(key);
    return v ? *v : docdb::Value();
}

qint64 listUnits(const ArchiveSelection& s) {
    return qint64(s.commandes.size() + s.clients.size() + s.depenses.size() + s.caisses.size());
}

}  // namespace

qint64 ArchiveJob::pendingUnits() const {
    return (inherited ? inherited->rowCount() : 0) + (writeHeader ? 1 : 0) + listUnits(toSnapshot) + listUnits(toApply) +
           (applyShopUpdate ? 1 : 0) + (markCompleted ? 1 : 0);
}

CurrencyArchivePhases::CurrencyArchivePhases(docdb::Database db, LedgerCommitter committer, const platform::Clock& clock)
    : db_(std::move(db)), committer_(std::move(committer)), clock_(clock) {}

QString CurrencyArchivePhases::sliceFailure(const QString& tag) {
    return QStringLiteral("Échec écriture Firestore (%1).").arg(tag);
}

QCoro::Task<void> CurrencyArchivePhases::commitChunk(LedgerBatch batch, QString tag) {
    QCoro::Task<bool> committing = batch.commit(committer_);
    const bool ok = co_await committing;
    if (!ok) throw CurrencyArchiveError::make(dorvik::Code::Aborted, sliceFailure(tag));
}

QCoro::Task<qint64> CurrencyArchivePhases::writeSlices(qint64 completed, const std::vector<docdb::DocumentSnapshot>& docs,
                                                       QString phase, PersistProgress persist, Write write) {
    persist(phase, completed);
    for (std::size_t offset = 0; offset < docs.size(); offset += kSliceSize) {
        const QString tag = phase + QLatin1Char('.') + QString::number(offset / kSliceSize);
        LedgerBatch batch(db_, QStringLiteral("currencyArchive.") + tag);
        const std::size_t end = std::min(docs.size(), offset + kSliceSize);
        for (std::size_t i = offset; i < end; ++i) write(batch, docs[i]);
        QCoro::Task<void> committing = commitChunk(std::move(batch), tag);
        co_await committing;
        completed += qint64(end - offset);
        persist(phase, completed);
    }
    co_return completed;
}

QCoro::Task<qint64> CurrencyArchivePhases::copyInheritedSnapshots(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    if (!job.inherited || job.inherited->rowCount() == 0) co_return completed;
    persist(CurrencyArchivePhase::inheritPrevious, completed);
    const InheritedArchivePayload& rows = *job.inherited;
    QCoro::Task<qint64> orders = copyInheritedRows(completed, JK::commandeId, job, persist, rows.commandes, JK::ventesCredit);
    completed = co_await orders;
    QCoro::Task<qint64> clients = copyInheritedRows(completed, JK::clientId, job, persist, rows.clients, JK::clientsCredit);
    completed = co_await clients;
    QCoro::Task<qint64> depenses = copyInheritedRows(completed, JK::depenseId, job, persist, rows.depenses, JK::depenses);
    completed = co_await depenses;
    QCoro::Task<qint64> caisses = copyInheritedRows(completed, JK::caisseId, job, persist, rows.caisses, JK::caisses);
    completed = co_await caisses;
    co_return completed;
}

QCoro::Task<qint64> CurrencyArchivePhases::copyInheritedRows(qint64 completed, QString idKey, const ArchiveJob& job,
                                                             PersistProgress persist, docdb::Array rows, QString sub) {
    const docdb::CollectionReference target = job.archiveRef.collection(sub);
    for (std::size_t offset = 0; offset < rows.size(); offset += kSliceSize) {
        const QString tag = CurrencyArchivePhase::inheritPrevious + QLatin1Char('.') + sub + QLatin1Char('.') +
                            QString::number(offset / kSliceSize);
        LedgerBatch batch(db_, QStringLiteral("currencyArchive.") + tag);
        const std::size_t end = std::min(rows.size(), offset + kSliceSize);
        for (std::size_t i = offset; i < end; ++i) {
            if (!rows[i].isMap()) continue;
            docdb::Map row = rows[i].toMap();
            const docdb::Value* id = row.find(idKey);
            const QString rowId = id ? records::textForm(*id).value_or(QString()) : QString();
            if (rowId.isEmpty()) continue;
            row.insert(JK::inheritedFromArchive, true);
            batch.set(target.doc(rowId), row, mergeWrite());
        }
        QCoro::Task<void> committing = commitChunk(std::move(batch), tag);
        co_await committing;
        completed += qint64(end - offset);
        persist(CurrencyArchivePhase::inheritPrevious, completed);
    }
    co_return completed;
}

QCoro::Task<qint64> CurrencyArchivePhases::snapshotCommandes(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    namespace K = CommandeKeys;
    const docdb::CollectionReference rows = job.archiveRef.collection(JK::ventesCredit);
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.toSnapshot.commandes, CurrencyArchivePhase::snapshotOrders, persist,
        [&rows, &job](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            const docdb::Map& data = d.data();
            batch.set(rows.doc(d.id()),
                      docdb::Map{{JK::commandeId, d.id()},
                                 {JK::numeroCommande, copied(data, K::numeroCommande)},
                                 {JK::client, copied(data, K::client)},
                                 {JK::credit, archivedAmount(data, K::credit, d.path())},
                                 {JK::montantTotal, copied(data, JK::montantTotal)},
                                 {JK::montantPayer, copied(data, JK::montantPayer)},
                                 {JK::dateCommande, copied(data, K::dateCommande)},
                                 {JK::devise, job.oldDevise},
                                 {JK::snapshot, data}},
                      mergeWrite());
        });
    co_return co_await writing;
}

QCoro::Task<qint64> CurrencyArchivePhases::snapshotClients(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    const docdb::CollectionReference rows = job.archiveRef.collection(JK::clientsCredit);
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.toSnapshot.clients, CurrencyArchivePhase::snapshotClients, persist,
        [&rows, &job](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            const docdb::Map& data = d.data();
            batch.set(rows.doc(d.id()),
                      docdb::Map{{JK::clientId, d.id()},
                                 {JK::nom, copied(data, JK::nom)},
                                 {JK::telephone, copied(data, JK::telephone)},
                                 {JK::bonAchat, archivedAmount(data, JK::carteReduction, d.path())},
                                 {JK::soldeCompte, archivedAmount(data, JK::soldeCompte, d.path())},
                                 {JK::orderCredit, job.orderCredit.value(d.id())},
                                 {JK::devise, job.oldDevise},
                                 {JK::snapshot, data}},
                      mergeWrite());
        });
    co_return co_await writing;
}

QCoro::Task<qint64> CurrencyArchivePhases::snapshotDepenses(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    const docdb::CollectionReference rows = job.archiveRef.collection(JK::depenses);
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.toSnapshot.depenses, CurrencyArchivePhase::snapshotExpenses, persist,
        [&rows, &job](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            const docdb::Map& data = d.data();
            batch.set(rows.doc(d.id()),
                      docdb::Map{{JK::depenseId, d.id()},
                                 {JK::numeroDepense, copied(data, JK::numeroDepense)},
                                 {JK::montant, copied(data, JK::montant)},
                                 {JK::description, copied(data, JK::description)},
                                 {JK::dateDepense, copied(data, JK::dateDepense)},
                                 {JK::devise, job.oldDevise},
                                 {JK::snapshot, data}},
                      mergeWrite());
        });
    co_return co_await writing;
}

QCoro::Task<qint64> CurrencyArchivePhases::snapshotCaisses(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    const docdb::CollectionReference rows = job.archiveRef.collection(JK::caisses);
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.toSnapshot.caisses, CurrencyArchivePhase::snapshotCaisses, persist,
        [&rows, &job](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            const docdb::Map& data = d.data();
            batch.set(rows.doc(d.id()),
                      docdb::Map{{JK::caisseId, d.id()},
                                 {JK::dateOnly, copied(data, JK::dateOnly)},
                                 {JK::openedAt, copied(data, JK::openedAt)},
                                 {JK::closedAt, copied(data, JK::closedAt)},
                                 {JK::initialAmount, copied(data, JK::initialAmount)},
                                 {JK::closingAmount, copied(data, JK::closingAmount)},
                                 {JK::utilisateur, copied(data, JK::utilisateur)},
                                 {JK::devise, job.oldDevise},
                                 {JK::snapshot, data}},
                      mergeWrite());
        });
    co_return co_await writing;
}

namespace {

docdb::Map archiveMarks(const ArchiveJob& job, const docdb::Timestamp& at) {
    return docdb::Map{{JK::deviseArchive, job.oldDevise}, {JK::currencyArchiveId, job.archiveId}, {JK::currencyArchivedAt, at}};
}

}  // namespace

QCoro::Task<qint64> CurrencyArchivePhases::applyCommandes(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    const docdb::Timestamp at = docdb::Timestamp::fromDateTime(clock_.now());
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.toApply.commandes, CurrencyArchivePhase::applyOrders, persist,
        [&job, at, this](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            docdb::Map marks{{JK::trashed, true}};
            for (const auto& [k, v] : archiveMarks(job, at)) marks.insert(k, v);
            const qint64 credit = archivedAmount(d.data(), CommandeKeys::credit, d.path());
            if (credit > 0) {
                marks.insert(JK::credit, qint64(0));
                marks.insert(JK::creditArchive, credit);
            }
            batch.set(db_.doc(d.path()), marks, mergeWrite());
        });
    co_return co_await writing;
}

QCoro::Task<qint64> CurrencyArchivePhases::applyClients(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    const docdb::Timestamp at = docdb::Timestamp::fromDateTime(clock_.now());
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.toApply.clients, CurrencyArchivePhase::applyClients, persist,
        [&job, at, this](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            docdb::Map marks{{JK::carteReduction, qint64(0)},
                             {JK::soldeCompte, qint64(0)},
                             {JK::carteReductionArchive, archivedAmount(d.data(), JK::carteReduction, d.path())},
                             {JK::soldeCompteArchive, archivedAmount(d.data(), JK::soldeCompte, d.path())}};
            for (const auto& [k, v] : archiveMarks(job, at)) marks.insert(k, v);
            batch.set(db_.doc(d.path()), marks, mergeWrite());
        });
    co_return co_await writing;
}

QCoro::Task<qint64> CurrencyArchivePhases::applyDepenses(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    const docdb::Timestamp at = docdb::Timestamp::fromDateTime(clock_.now());
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.toApply.depenses, CurrencyArchivePhase::applyExpenses, persist,
        [&job, at, this](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            docdb::Map marks{{JK::annulee, true}};
            for (const auto& [k, v] : archiveMarks(job, at)) marks.insert(k, v);
            batch.set(db_.doc(d.path()), marks, mergeWrite());
        });
    co_return co_await writing;
}

QCoro::Task<qint64> CurrencyArchivePhases::applyCaisses(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    const docdb::Timestamp at = docdb::Timestamp::fromDateTime(clock_.now());
    const QString closedAt = Caisse::isoText(clock_.now());
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.toApply.caisses, CurrencyArchivePhase::applyCaisses, persist,
        [&job, at, closedAt, this](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            const docdb::Map& data = d.data();
            docdb::Map marks = archiveMarks(job, at);
            // A session still open is closed as it stands: on its closing amount when it has
            // one, else on what it opened with.
            if (copied(data, JK::closedAt).isNull()) {
                marks.insert(JK::closedAt, closedAt);
                docdb::Value closing = copied(data, JK::closingAmount);
                if (closing.isNull()) closing = data.find(JK::initialAmount) ? copied(data, JK::initialAmount) : docdb::Value(qint64(0));
                if (closing.isNull()) closing = docdb::Value(qint64(0));
                marks.insert(JK::closingAmount, closing);
            }
            batch.set(db_.doc(d.path()), marks, mergeWrite());
        });
    co_return co_await writing;
}
