/*
 * Changes a shop's currency as a job that can be taken up again. archiveAndApplyBoutiqueUpdate
 * drives it: prepareJob resumes a matching unfinished archive or plans a new one, executeJob
 * copies amounts into the archive, runs the apply phases and writes progress, and finalize writes
 * the shop. What outlives a run is the archive document, with its status and progress, and a
 * locally stored id of the pending archive. That id is saved before the phases and removed only
 * after they succeed, so a failed run can be found again.
 */
#include "currency_archive/currency_change_archive_service.h"

#include "cash/currency_archive_keys.h"
#include "cash/currency_archive_support.h"
#include "clock/clock.h"
#include "currency_archive/currency_archive_error.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "session/boutique_keys.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"
#include "session/storefront_public_sync.h"

#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcCurrencyArchive, "dorvik.currency_archive")

namespace {

namespace SK = CurrencyArchiveKeys;

const docdb::SetOptions& archiveMerge() {
    static const docdb::SetOptions merge{true, std::nullopt};
    return merge;
}

QString storedText(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = map.find(key);
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

qint64 selectionUnits(const ArchiveDocIds& d) {
    return qint64(d.commandes.size() + d.clients.size() + d.depenses.size() + d.caisses.size());
}

}  // namespace

CurrencyChangeArchiveService::CurrencyChangeArchiveService(CurrencyArchiveSources sources) : src_(std::move(sources)) {}

LedgerCommitter CurrencyChangeArchiveService::committer() const { return LedgerCommitter(src_.guard, src_.commit); }

// Adds the same two parts as prepareJob, inherited rows and live documents, so the totals shown
// beforehand are built like those stored. It creates no archive and leaves the pending id alone.
QCoro::Task<CurrencyArchiveSummary> CurrencyChangeArchiveService::preview(Boutique shop) {
    std::optional<InheritedArchiveRows> inherited;
    if (!shop.id.isEmpty()) {
        QCoro::Task<std::optional<InheritedArchiveRows>> loading = CurrencyArchiveTotals::loadInheritedRows(src_.db, src_.guard, shop.id);
        inherited = co_await loading;
    }
    CurrencyArchiveSelection selection(src_.db, src_.guard);
    QCoro::Task<ArchiveSurvey> surveying = selection.survey(shop.id, std::nullopt);
    const ArchiveSurvey live = co_await surveying;
    co_return inherited ? inherited->summary + live.summary : live.summary;
}

// The stored id is a shortcut, not the only way back to an archive: a failed read, a value that is
// not a string and an empty string alike give none, and prepareJob then searches the shop's
// archives instead.
std::optional<QString> CurrencyChangeArchiveService::peekPendingArchiveId(const QString& boutiqueId) const {
    try {
        const docdb::Value v = src_.store.read(LocalKeys::currencyArchivePending(boutiqueId));
        if (v.isString() && !v.toString().isEmpty()) return v.toString();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void CurrencyChangeArchiveService::savePendingJob(const QString& boutiqueId, const QString& archiveId) {
    try {
        src_.store.write(LocalKeys::currencyArchivePending(boutiqueId), archiveId);
    } catch (const std::exception&) {
    }
}

void CurrencyChangeArchiveService::clearPendingJob(const QString& boutiqueId) {
    try {
        src_.store.remove(LocalKeys::currencyArchivePending(boutiqueId));
    } catch (const std::exception&) {
    }
}

docdb::ListenerRegistration CurrencyChangeArchiveService::watchArchives(const QString& boutiqueId, docdb::QueryCallback onNext,
                                                                        docdb::ErrorCallback onError) const {
    return CurrencyChangeArchive::listForBoutique(src_.db, boutiqueId)
        .addSnapshotListener(std::move(onNext), FirestoreIndexDebug::watch(std::move(onError), QStringLiteral("CurrencyArchive.watchArchives")));
}

QCoro::Task<docdb::Array> CurrencyChangeArchiveService::fetchArchiveVentes(QString archiveId) const {
    return CurrencyArchiveSupport::rowsOf(src_.db, src_.guard, SK::ventesCredit)(std::move(archiveId));
}
QCoro::Task<docdb::Array> CurrencyChangeArchiveService::fetchArchiveClients(QString archiveId) const {
    return CurrencyArchiveSupport::rowsOf(src_.db, src_.guard, SK::clientsCredit)(std::move(archiveId));
}
QCoro::Task<docdb::Array> CurrencyChangeArchiveService::fetchArchiveDepenses(QString archiveId) const {
    return CurrencyArchiveSupport::rowsOf(src_.db, src_.guard, SK::depenses)(std::move(archiveId));
}
QCoro::Task<docdb::Array> CurrencyChangeArchiveService::fetchArchiveCaisses(QString archiveId) const {
    return CurrencyArchiveSupport::rowsOf(src_.db, src_.guard, SK::caisses)(std::move(archiveId));
}

// Both refusals come before progress is reported or an archive is touched. From then on the order
// is prepare, save the id, execute, clear the id. An error in prepareJob leaves at once, with no
// id saved and no archive marked failed, while an error in executeJob marks the archive and is
// thrown on to the caller.
QCoro::Task<QString> CurrencyChangeArchiveService::archiveAndApplyBoutiqueUpdate(QString oldDevise, Boutique shop, docdb::Map map,
                                                                                 QString newDevise, Progress progress,
                                                                                 std::optional<QString> resumeArchiveId) {
    if (shop.id.isEmpty()) throw CurrencyArchiveError::make(dorvik::Code::NotFound, shopMissing);
    if (!src_.session.can(UserAction::ajouterModifierPointDeVente))
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::PermissionDenied), QStringLiteral("access_denied"),
                            QStringLiteral("the session user may not change a shop's currency"));
    if (progress) progress(CurrencyArchiveProgress::start());
    if (!resumeArchiveId || resumeArchiveId->isEmpty()) resumeArchiveId = peekPendingArchiveId(shop.id);
    QCoro::Task<ArchiveJob> preparing = prepareJob(oldDevise, shop, map, newDevise, resumeArchiveId);
    const ArchiveJob job = co_await preparing;
    // Saved before the first phase: if the application stops during executeJob, nothing below
    // runs, and this id is what leads the next attempt to the same archive.
    savePendingJob(shop.id, job.archiveId);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> running = executeJob(job, progress);
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = CurrencyArchiveError::textOf(failure);
        qCWarning(lcCurrencyArchive) << "currency archive" << job.archiveId << "of shop" << shop.id << "failed:" << text;
        // The pending id stays stored on this path, so calling again for the same currencies
        // resumes this archive and picks up what is still owed.
        markArchiveFailed(job.archiveRef, text);
        std::rethrow_exception(failure);
    }
    // Reached only when the whole job succeeded. The storefront copy is started and not awaited,
    // so its failure can no longer turn the finished change into an error.
    clearPendingJob(shop.id);
    runInBackground(StorefrontPublicSync::applyBoutiquePatch(src_.db, src_.guard, shop, map),
                    logBackgroundFailure(QStringLiteral("storefront copy after a currency change")));
    if (src_.clearLocalWork) src_.clearLocalWork();
    co_return job.archiveId;
}

// Archives come newest first, so the latest match wins. Both currencies must agree, and only
// completed rules a match out: a failed EUR to USD attempt is found for EUR to USD, not for USD to
// EUR, and a missing status counts as unfinished.
QCoro::Task<std::optional<QString>> CurrencyChangeArchiveService::findUnfinished(QString boutiqueId, QString oldDevise,
                                                                                  QString newDevise) {
    QCoro::Task<docdb::QuerySnapshot> reading =
        FirestoreIndexDebug::guard(getQueryOfflineSafe(src_.guard, CurrencyChangeArchive::listForBoutique(src_.db, boutiqueId)),
                                   QStringLiteral("CurrencyArchive.listForBoutique"));
    const docdb::QuerySnapshot archives = co_await reading;
    for (const docdb::DocumentSnapshot& d : archives.docs()) {
        const docdb::Map& data = d.data();
        if (storedText(data, SK::status) == CurrencyArchiveStatus::completed) continue;
        if (storedText(data, SK::ancienneDevise) == oldDevise && storedText(data, SK::nouvelleDevise) == newDevise)
            co_return d.id();
    }
    co_return std::nullopt;
}

// Plans the job and leaves storing the header to executeJob. An id to resume counts only if its
// document exists, has the same two currencies and is not completed; otherwise a new archive is
// planned from the inherited rows and the live documents that no archive has marked.
QCoro::Task<ArchiveJob> CurrencyChangeArchiveService::prepareJob(QString oldDevise, Boutique shop, docdb::Map updates,
                                                                 QString newDevise, std::optional<QString> resumeId) {
    const docdb::CollectionReference archives = src_.db.collection(SK::collection);
    // Another device's attempt at the same change, left unfinished, is resumed here rather than
    // copied again into a second archive whose credit could be collected twice.
    if (!resumeId || resumeId->isEmpty()) {
        QCoro::Task<std::optional<QString>> finding = findUnfinished(shop.id, oldDevise, newDevise);
        resumeId = co_await finding;
    }
    if (resumeId && !resumeId->isEmpty()) {
        QCoro::Task<docdb::DocumentSnapshot> reading = getDocOfflineSafe(src_.guard, archives.doc(*resumeId));
        const docdb::DocumentSnapshot stored = co_await reading;
        const docdb::Map& data = stored.data();
        if (stored.exists() && storedText(data, SK::ancienneDevise) == oldDevise &&
            storedText(data, SK::nouvelleDevise) == newDevise && storedText(data, SK::status) != CurrencyArchiveStatus::completed) {
            // The shop fields kept with the first attempt take precedence over those passed now,
            // so a resumed change ends with the values it began with.
            if (const docdb::Value* kept = data.find(SK::boutiqueUpdates); kept && kept->isMap()) updates = kept->toMap();
            QCoro::Task<ArchiveJob> building = buildJobFromArchive(stored, shop, updates, oldDevise, newDevise);
            co_return co_await building;
        }
    }
    // Read before the new archive has a document, so the new one cannot turn up among the archives
    // it inherits from.
    QCoro::Task<std::optional<InheritedArchiveRows>> loading = CurrencyArchiveTotals::loadInheritedRows(src_.db, src_.guard, shop.id);
    std::optional<InheritedArchiveRows> inherited = co_await loading;
    CurrencyArchiveSelection selection(src_.db, src_.guard);
    QCoro::Task<ArchiveSurvey> surveying = selection.survey(shop.id, std::nullopt);
    ArchiveSurvey live = co_await surveying;
    CurrencyArchiveSummary summary = live.summary;
    if (inherited) summary = summary + inherited->summary;

    ArchiveJob job;
    job.archiveRef = archives.doc();
    job.archiveId = job.archiveRef.id();
    job.boutiqueId = shop.id;
    job.oldDevise = oldDevise;
    job.boutiqueUpdates = updates;
    job.record.id = job.archiveId;
    job.record.boutiqueId = shop.id;
    job.record.boutiqueNom = shop.nom;
    job.record.ancienneDevise = oldDevise;
    job.record.nouvelleDevise = newDevise;
    job.record.summary = summary;
    job.record.createdAt = docdb::Timestamp::fromDateTime(src_.clock.now());
    if (const auto user = src_.session.user()) job.record.createdBy = user->toJson();
    job.record.tauxSnapshot = docdb::Map{{SK::tauxUs, shop.tauxUs},
                                         {SK::tauxEuro, shop.tauxEuro},
                                         {SK::tauxDevises, shop.tauxDevises ? docdb::Value(*shop.tauxDevises) : docdb::Value()}};
    // One unit per inherited row, two per live document for its row and its mark, and three for
    // the header, the shop and the completion: 4 inherited rows and 10 live documents give 4 + 20
    // + 3 = 27. This must be counted before live.docs is moved into the job below.
    job.total = (inherited ? inherited->rowCount() : 0) + 2 * selectionUnits(live.docs) + 3;
    job.docs = std::move(live.docs);
    job.orderCredit = std::move(live.orderCredit);
    job.inherited = std::move(inherited);
    co_return job;
}

// Strikes off the rows an interrupted run already wrote, relying on a row's document id being that
// of the live document. An id owing both goes from 3 to 2, the mark alone. Rows whose id is not in
// docs are passed over, and an id that reaches 0 stays in the hash.
QCoro::Task<void> CurrencyChangeArchiveService::dropRowsWritten(docdb::DocumentReference archive, QString sub,
                                                              QHash<QString, quint8>& docs) {
    CurrencyArchiveSelection pages(src_.db, src_.guard);
    QCoro::Task<void> reading = pages.readPages(archive.collection(sub), QStringLiteral("CurrencyArchive.rowsWritten"),
                                                [&docs](const std::vector<docdb::DocumentSnapshot>& rows) -> QCoro::Task<void> {
                                                    for (const docdb::DocumentSnapshot& d : rows)
                                                        if (const auto at = docs.find(d.id()); at != docs.end())
                                                            *at &= quint8(~kNeedsRow);
                                                    co_return;
                                                });
    co_await reading;
}

// Rebuilds the job from the stored archive instead of planning it anew: the survey for this
// archive id tells which marks are still owed, and the archive's subcollections tell which rows
// are.
QCoro::Task<ArchiveJob> CurrencyChangeArchiveService::buildJobFromArchive(docdb::DocumentSnapshot stored, Boutique shop,
                                                                          docdb::Map updates, QString oldDevise, QString newDevise) {
    const docdb::Map& data = stored.data();
    ArchiveJob job;
    job.archiveRef = src_.db.collection(SK::collection).doc(stored.id());
    job.archiveId = stored.id();
    const QString storedOld = storedText(data, SK::ancienneDevise);
    const QString storedNew = storedText(data, SK::nouvelleDevise);
    job.oldDevise = storedOld.isEmpty() ? oldDevise : storedOld;
    job.boutiqueId = shop.id;
    job.boutiqueUpdates = updates;

    CurrencyArchiveSelection selection(src_.db, src_.guard);
    QCoro::Task<ArchiveSurvey> surveying = selection.survey(shop.id, job.archiveId);
    ArchiveSurvey live = co_await surveying;
    const std::pair<QHash<QString, quint8>*, const QString*> kinds[] = {{&live.docs.commandes, &SK::ventesCredit},
                                                                       {&live.docs.clients, &SK::clientsCredit},
                                                                       {&live.docs.depenses, &SK::depenses},
                                                                       {&live.docs.caisses, &SK::caisses}};
    for (const auto& [docs, sub] : kinds) {
        QCoro::Task<void> dropping = dropRowsWritten(job.archiveRef, *sub, *docs);
        co_await dropping;
    }

    job.record = CurrencyChangeArchive::fromJson(stored.id(), data);
    const docdb::Value* summary = data.find(SK::summary);
    // fromJson gives an all-zero summary when the map is missing, which would read as an archive
    // of nothing; the totals just surveyed take its place.
    if (!summary || !summary->isMap()) job.record.summary = live.summary;
    if (job.record.boutiqueNom.isEmpty()) job.record.boutiqueNom = shop.nom;
    job.record.boutiqueId = shop.id;
    job.record.ancienneDevise = job.oldDevise;
    job.record.nouvelleDevise = storedNew.isEmpty() ? newDevise : storedNew;
    job.docs = std::move(live.docs);
    // The header is already stored. The two flags below let a run that stopped after the shop took
    // its currency skip finalize and still write the completion.
    job.writeHeader = false;
    job.applyShopUpdate = !records::isExactlyTrue(data, SK::boutiqueApplied);
    job.markCompleted = storedText(data, SK::status) != CurrencyArchiveStatus::completed;
    job.orderCredit = std::move(live.orderCredit);
    // The stored total is kept so that progress goes on against the same figure as in the first
    // run; pendingUnits serves only when no number was stored.
    if (const docdb::Value* total = data.find(SK::workUnitsTotal); total && total->isNumber())
        job.total = total->toInt();
    else
        job.total = job.pendingUnits();
    co_return job;
}

// The completed count runs through the phases: each is given it and returns the new one. An
// exception from a phase leaves at once, so neither the shop nor the completed status is written
// after a failed phase.
QCoro::Task<void> CurrencyChangeArchiveService::executeJob(const ArchiveJob& job, Progress progress) {
    qint64 completed = job.completedAtStart();
    bool completionWritten = false;
    WriteGuardService& guard = src_.guard;
    const docdb::DocumentReference archive = job.archiveRef;
    const qint64 total = job.total;
    // Reports to the caller first, then merges the same figures into the archive, with a status
    // taken from the phase: finalize and names starting with "apply" give applying, the others
    // archiving. Once completed is stored the status is left out, or the last progress write would
    // turn the archive back to applying.
    const CurrencyArchivePhases::PersistProgress persist = [&](const QString& phase, qint64 done) {
        const CurrencyArchiveProgress value(phase, done, total);
        if (progress) progress(value);
        docdb::Map fields = value.toFirestore();
        if (!completionWritten) {
            const bool applying = phase.startsWith(QStringLiteral("apply")) || phase == CurrencyArchivePhase::finalize;
            fields.insert(SK::status, applying ? CurrencyArchiveStatus::applying : CurrencyArchiveStatus::archiving);
        }
        guardedSet(guard, archive, fields, archiveMerge());
    };

    if (job.writeHeader) {
        // The first write names the shop: a document of no shop is nobody's on the shared server.
        if (progress) progress(CurrencyArchiveProgress(CurrencyArchivePhase::loading, completed, total));
        docdb::Map header = job.record.toJson(src_.clock, CurrencyArchiveStatus::archiving);
        header.insert(SK::boutiqueUpdates, job.boutiqueUpdates);
        header.insert(SK::workUnitsTotal, total);
        header.insert(SK::progressTotal, total);
        header.insert(SK::progressCompleted, completed);
        header.insert(SK::progressPhase, CurrencyArchivePhase::loading);
        guardedSet(guard, archive, header, archiveMerge());
        completed += 1;
    }

    CurrencyArchivePhases phases(src_.db, src_.guard, committer(), src_.clock);
    using Step = QCoro::Task<qint64> (CurrencyArchivePhases::*)(qint64, const ArchiveJob&, CurrencyArchivePhases::PersistProgress);
    // The order is part of the job: the inherited rows and the four snapshots come before the four
    // apply steps, so the old amounts are dealt with first and the status moves from archiving to
    // applying once in a run.
    static constexpr Step steps[] = {
        &CurrencyArchivePhases::copyInheritedSnapshots, &CurrencyArchivePhases::snapshotCommandes,
        &CurrencyArchivePhases::snapshotClients,        &CurrencyArchivePhases::snapshotDepenses,
        &CurrencyArchivePhases::snapshotCaisses,        &CurrencyArchivePhases::applyCommandes,
        &CurrencyArchivePhases::applyClients,           &CurrencyArchivePhases::applyDepenses,
        &CurrencyArchivePhases::applyCaisses,
    };
    for (const Step step : steps) {
        QCoro::Task<qint64> running = (phases.*step)(completed, job, persist);
        completed = co_await running;
    }

    if (job.applyShopUpdate) {
        persist(CurrencyArchivePhase::finalize, completed);
        QCoro::Task<void> applying = finalize(job);
        co_await applying;
        completed += 1;
        persist(CurrencyArchivePhase::finalize, completed);
    }
    if (job.markCompleted) {
        // Set outright rather than added up: a resumed run may have counted fewer units than the
        // stored total, and a finished job must show the total reached. Deleting lastError clears
        // the text an earlier failed attempt left.
        completed = total;
        guardedSet(guard, archive,
                   docdb::Map{{SK::status, CurrencyArchiveStatus::completed},
                              {SK::appliedAt, docdb::Timestamp::fromDateTime(src_.clock.now())},
                              {SK::progressCompleted, total},
                              {SK::progressTotal, total},
                              {SK::progressPhase, CurrencyArchivePhase::finalize},
                              {SK::lastError, docdb::FieldValue::deleteField()}},
                   archiveMerge());
        completionWritten = true;
        persist(CurrencyArchivePhase::finalize, completed);
    }
    if (progress) progress(CurrencyArchiveProgress(CurrencyArchivePhase::finalize, total, total));
}

// Search terms are rebuilt only when the updates carry a name as text; otherwise none are added
// here, and the merge leaves the fields not named in the updates alone.
QCoro::Task<void> CurrencyChangeArchiveService::finalize(const ArchiveJob& job) {
    docdb::Map shopFields = job.boutiqueUpdates;
    if (const docdb::Value* nom = shopFields.find(BoutiqueKeys::nom); nom && nom->isString()) {
        docdb::Array terms;
        for (const QString& t : SearchTerms::setSearchParam(nom->toString())) terms.push_back(t);
        shopFields.insert(BoutiqueKeys::searchTerme, terms);
    }
    // The shop takes its new currency with the mark that says so, or neither: a refused shop
    // write must leave the archive to resume, not completed over a shop still in the old money.
    LedgerBatch batch(src_.db, QStringLiteral("currencyArchive.finalize"));
    batch.set(Boutique::find(src_.db, job.boutiqueId), shopFields, archiveMerge());
    batch.set(job.archiveRef, docdb::Map{{SK::boutiqueApplied, true}}, archiveMerge());
    CurrencyArchivePhases phases(src_.db, src_.guard, committer(), src_.clock);
    QCoro::Task<void> committing = phases.commitChunk(std::move(batch), CurrencyArchivePhase::finalize);
    co_await committing;
}

// Only these three fields change, so the header, the total and the stored updates survive for a
// resume. Failed is not completed, so findUnfinished can still return the archive, and
// isInheritableStatus lets a later one take over its rows.
void CurrencyChangeArchiveService::markArchiveFailed(const docdb::DocumentReference& archive, const QString& error) {
    guardedSet(src_.guard, archive,
               docdb::Map{{SK::status, CurrencyArchiveStatus::failed},
                          {SK::lastError, error},
                          {SK::failedAt, docdb::Timestamp::fromDateTime(src_.clock.now())}},
               archiveMerge());
}
