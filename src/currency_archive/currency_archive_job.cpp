/*
 * Moves a shop's documents into a currency archive in phases, each either writing rows under the
 * archive or marking the live documents. A phase hands writeSlices a reader, which fetches the
 * documents again, and a function that writes one of them; the ids and work bits of the ArchiveJob
 * decide which are written. Slices gathers those writes into ledger batches and reports progress
 * after each commit. The count of completed units goes into a phase and comes back raised, so the
 * caller passes it from one phase to the next. For one kind of document the snapshot phase has to
 * run before the apply phase, because rows copy the live amounts that the marks then change.
 */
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

// Merging is what lets the marks name a few fields of a live document and leave the others in
// place. A row written a second time likewise lands on the one already there.
const docdb::SetOptions& mergeWrite() {
    static const docdb::SetOptions merge{true, std::nullopt};
    return merge;
}

// A missing key gives a default docdb::Value, so the row still carries the field. The type is not
// checked here; amounts that must be numbers go through archivedAmount instead.
docdb::Value copied(const docdb::Map& data, const QString& key) {
    const docdb::Value* v = data.find(key);
    return v ? *v : docdb::Value();
}

// Counts the ids whose bits include the work asked for. With one id at kNeedsRow | kNeedsMark and
// another at kNeedsRow, asking for kNeedsRow gives 2 and asking for kNeedsMark gives 1.
qint64 withWork(const QHash<QString, quint8>& ids, quint8 work) {
    qint64 n = 0;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        if (it.value() & work) ++n;
    return n;
}

qint64 docUnits(const ArchiveDocIds& docs, quint8 work) {
    return withWork(docs.commandes, work) + withWork(docs.clients, work) + withWork(docs.depenses, work) +
           withWork(docs.caisses, work);
}

// Writes gathered into slices of kSliceSize, each committed as a ledger batch tagged
// "currencyArchive.<tag>.<n>" as soon as it is full, the progress told after each.
class Slices {
public:
    // The completed count, the progress function and the phases are held by reference: they belong
    // to the coroutine that has this object as a local, and must outlive it. Raising completed_
    // here is how that coroutine learns its new count.
    Slices(CurrencyArchivePhases& phases, docdb::Database db, QString phase, QString tag, qint64& completed,
           const CurrencyArchivePhases::PersistProgress& persist)
        : phases_(phases), db_(std::move(db)), phase_(std::move(phase)), tag_(std::move(tag)), completed_(completed), persist_(persist) {}

    // Opened at the first write, so a phase with nothing to write commits no batch. The reference
    // holds until the next flush, which moves the batch away; ask for it again for each write.
    LedgerBatch& batch() {
        if (!batch_) batch_.emplace(db_, QStringLiteral("currencyArchive.") + sliceTag());
        return *batch_;
    }
    // One unit gone into batch(): the slice is committed when full.
    QCoro::Task<void> counted() {
        // The write that brings the count to kSliceSize triggers the commit. 200 writes give
        // slices of 80 and 80 here, and the last 40 wait for the flush at the end of the phase.
        if (++units_ < CurrencyArchivePhases::kSliceSize) co_return;
        QCoro::Task<void> committing = flush();
        co_await committing;
    }
    QCoro::Task<void> flush() {
        // No batch open means that nothing was written since the last commit, as when the writes
        // came to an exact multiple of the slice size.
        if (!batch_) co_return;
        LedgerBatch full = std::move(*batch_);
        // Emptied before the commit is awaited, so that the next call of batch() opens a new slice
        // rather than reusing the moved one.
        batch_.reset();
        QCoro::Task<void> committing = phases_.commitChunk(std::move(full), sliceTag());
        co_await committing;
        // Reached when the commit went through: a refused slice throws from the await above,
        // leaving the count and the reported progress at the last slice that was accepted.
        completed_ += units_;
        units_ = 0;
        // Raised after the commit, since batch() and commitChunk both build their tag from this
        // number and have to agree on it for the same slice.
        ++slice_;
        persist_(phase_, completed_);
    }

private:
    QString sliceTag() const { return tag_ + QLatin1Char('.') + QString::number(slice_); }

    CurrencyArchivePhases& phases_;
    docdb::Database db_;
    QString phase_;
    QString tag_;
    qint64& completed_;
    const CurrencyArchivePhases::PersistProgress& persist_;
    std::optional<LedgerBatch> batch_;
    qint64 units_ = 0;
    int slice_ = 0;
};

}  // namespace

// A document that needs both its row and its mark counts as two units. With the header, one order
// needing both, one client needing its mark, the shop update and the completion, and nothing
// inherited, that is 1 + 1 + 2 + 1 + 1 = 6; on a total of 10 the attempt then starts at 4.
qint64 ArchiveJob::pendingUnits() const {
    return (inherited ? inherited->rowCount() : 0) + (writeHeader ? 1 : 0) + docUnits(docs, kNeedsRow) + docUnits(docs, kNeedsMark) +
           (applyShopUpdate ? 1 : 0) + (markCompleted ? 1 : 0);
}

CurrencyArchivePhases::CurrencyArchivePhases(docdb::Database db, WriteGuardService& guard, LedgerCommitter committer,
                                             const platform::Clock& clock)
    : db_(std::move(db)), guard_(guard), committer_(std::move(committer)), clock_(clock) {}

QString CurrencyArchivePhases::sliceFailure(const QString& tag) {
    return QStringLiteral("Échec écriture Firestore (%1).").arg(tag);
}

// Turns the false of a refused commit into an exception, which passes through the flush and the
// phase up to its caller, so no later slice of that phase is written. The batch is taken by value
// because the coroutine has to own it while it waits.
QCoro::Task<void> CurrencyArchivePhases::commitChunk(LedgerBatch batch, QString tag) {
    QCoro::Task<bool> committing = batch.commit(committer_);
    const bool ok = co_await committing;
    if (!ok) throw CurrencyArchiveError::make(dorvik::Code::Aborted, sliceFailure(tag));
}

// Reads pages through the given reader and writes the documents whose id has the wanted work bit.
// Starting from 10 completed units with 200 documents to write, progress is told at 10, 90, 170
// and 210, and 210 is returned.
QCoro::Task<qint64> CurrencyArchivePhases::writeSlices(qint64 completed, const QHash<QString, quint8>& ids, quint8 work, Read read,
                                                       QString phase, PersistProgress persist, Write write) {
    // Told before any read, so the phase is shown even when it has no document to write.
    persist(phase, completed);
    // Takes this coroutine's own completed parameter by reference, which is why the value returned
    // at the end includes each committed slice. The phase name serves as the tag too, with slices
    // numbered from 0.
    Slices out(*this, db_, phase, phase, completed, persist);
    // A document read twice while the pages move under the job's own marks is written once.
    QSet<QString> written;
    CurrencyArchiveSelection selection(db_, guard_);
    QCoro::Task<void> reading = read(selection, [&](const std::vector<docdb::DocumentSnapshot>& docs) -> QCoro::Task<void> {
        for (const docdb::DocumentSnapshot& d : docs) {
            const auto at = ids.constFind(d.id());
            // A document that was not among the job's ids, for instance one created since they
            // were gathered, is passed over: it has no unit in the total.
            if (at == ids.constEnd() || !(at.value() & work) || written.contains(at.key())) continue;
            // The job's own copy of the id: the page's is let go with it.
            written.insert(at.key());
            write(out.batch(), d);
            // Awaited inside the page, so a full slice is committed before the next document is
            // looked at and writes never pile up beyond one slice.
            QCoro::Task<void> counting = out.counted();
            co_await counting;
        }
    });
    co_await reading;
    // Commits the last, partly filled slice; without it up to 79 writes would be dropped and their
    // units never counted.
    QCoro::Task<void> rest = out.flush();
    co_await rest;
    co_return completed;
}

// Goes through the kinds one after the other, feeding the count of each into the next. Without
// inherited rows it returns at once and does not even announce the phase.
QCoro::Task<qint64> CurrencyArchivePhases::copyInheritedSnapshots(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    if (!job.inherited || job.inherited->rowCount() == 0) co_return completed;
    persist(CurrencyArchivePhase::inheritPrevious, completed);
    for (int kind = 0; kind < InheritedArchiveRows::kKinds; ++kind) {
        QCoro::Task<qint64> copying = copyInheritedKind(completed, kind, job, persist);
        completed = co_await copying;
    }
    co_return completed;
}

// Reads the earlier archives in order and writes each row id once, at the archive where its Place
// says it first appears, with the content of its newest archive. A row found in archives 0 and 2
// is written while 0 is read, from the document of 2; when 2 is read, its first archive does not
// match and it is skipped.
QCoro::Task<qint64> CurrencyArchivePhases::copyInheritedKind(qint64 completed, int kind, const ArchiveJob& job, PersistProgress persist) {
    const InheritedArchiveRows& inherited = *job.inherited;
    const QHash<QString, InheritedArchiveRows::Place>& places = inherited.rows[std::size_t(kind)];
    if (places.isEmpty()) co_return completed;
    const QString& sub = InheritedArchiveRows::subcollection(kind);
    const QString& idKey = InheritedArchiveRows::idKey(kind);
    const docdb::CollectionReference target = job.archiveRef.collection(sub);
    const docdb::CollectionReference archives = db_.collection(JK::collection);
    // The tag carries the subcollection as well as the phase, because every kind restarts its
    // slice numbers at 0 and their tags would otherwise collide.
    Slices out(*this, db_, CurrencyArchivePhase::inheritPrevious, CurrencyArchivePhase::inheritPrevious + QLatin1Char('.') + sub,
               completed, persist);
    // Guards against two documents of the same archive holding the same row id: the second is
    // skipped.
    QSet<QString> copied;
    CurrencyArchiveSelection pages(db_, guard_);
    // Each id where it was first met, oldest archive first, as its newest archive has it.
    for (int archive = 0; archive < inherited.archiveIds.size(); ++archive) {
        QCoro::Task<void> reading = pages.readPages(
            archives.doc(inherited.archiveIds[archive]).collection(sub), QStringLiteral("CurrencyArchive.copyInherited"),
            [&](const std::vector<docdb::DocumentSnapshot>& docs) -> QCoro::Task<void> {
                for (const docdb::DocumentSnapshot& d : docs) {
                    // The id is read from the row's own field, not from the document's name; the
                    // copy is then stored under that id.
                    const QString rowId = records::textForm(d.get(idKey)).value_or(QString());
                    const auto at = places.constFind(rowId);
                    if (at == places.constEnd() || at->first != archive || copied.contains(rowId)) continue;
                    copied.insert(at.key());
                    docdb::Map row;
                    // When the archive being read is also the newest, the page already holds the
                    // right content and no further read is needed.
                    if (at->newest == archive) {
                        row = d.dataCopy();
                    } else {
                        QCoro::Task<docdb::DocumentSnapshot> newer = getDocOfflineSafe(
                            guard_, archives.doc(inherited.archiveIds[at->newest]).collection(sub).doc(at->newestDoc));
                        const docdb::DocumentSnapshot kept = co_await newer;
                        // If the newer document can't be found any more, the older row at hand is
                        // copied in its place, so the id still gets its row and its unit.
                        row = kept.exists() ? kept.dataCopy() : d.dataCopy();
                    }
                    row.insert(JK::inheritedFromArchive, true);
                    // Named by the row id, so copying again in a resumed attempt writes onto the
                    // same document instead of adding a second one.
                    out.batch().set(target.doc(rowId), row, mergeWrite());
                    QCoro::Task<void> counting = out.counted();
                    co_await counting;
                }
            });
        co_await reading;
    }
    QCoro::Task<void> rest = out.flush();
    co_await rest;
    co_return completed;
}

namespace {

// A phase's documents read again as the job selected them, its own archive's marks included.
using Reader = QCoro::Task<void> (CurrencyArchiveSelection::*)(QString, std::optional<QString>, CurrencyArchiveSelection::Page);
// The returned function keeps a reference to the job, so the job has to live until the phase has
// finished. Passing the archive's id is what lets documents that this archive has marked through
// the mark test.
CurrencyArchivePhases::Read readAgain(Reader reader, const ArchiveJob& job) {
    return [reader, &job](CurrencyArchiveSelection& selection, CurrencyArchiveSelection::Page page) {
        return (selection.*reader)(job.boutiqueId, job.archiveId, std::move(page));
    };
}
// Clients need a reader of their own because their selection also depends on the order credit: a
// client with no voucher and no balance is found through that credit alone.
CurrencyArchivePhases::Read readClientsAgain(const ArchiveJob& job) {
    return [&job](CurrencyArchiveSelection& selection, CurrencyArchiveSelection::Page page) {
        return selection.forEachClient(job.boutiqueId, job.orderCredit, job.archiveId, std::move(page));
    };
}

}  // namespace

// Must come before applyCommandes, which sets the credit to 0 and trashes the order: the row would
// then hold the wrong credit, and the selection's query asks for orders that are not trashed.
QCoro::Task<qint64> CurrencyArchivePhases::snapshotCommandes(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    namespace K = CommandeKeys;
    const docdb::CollectionReference rows = job.archiveRef.collection(JK::ventesCredit);
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.docs.commandes, kNeedsRow, readAgain(&CurrencyArchiveSelection::forEachCommande, job), CurrencyArchivePhase::snapshotOrders, persist,
        [&rows, &job](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            // Built for the row alone: the page's documents are let go when it is written.
            const docdb::Map data = d.dataCopy();
            // The row takes the order's id, so a second run meets the same row. The credit goes
            // through archivedAmount and throws when it is not a number, while the other fields
            // are copied as stored; the snapshot keeps the whole order beside them.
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

// Combines the client's own amounts with the order credit gathered in the job. A client with no
// voucher or balance but two orders owing 300 and 200 gets a row with 0, 0 and 500. It has to
// precede applyClients, which sets the first two to 0.
QCoro::Task<qint64> CurrencyArchivePhases::snapshotClients(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    const docdb::CollectionReference rows = job.archiveRef.collection(JK::clientsCredit);
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.docs.clients, kNeedsRow, readClientsAgain(job), CurrencyArchivePhase::snapshotClients, persist,
        [&rows, &job](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            // Built for the row alone: the page's documents are let go when it is written.
            const docdb::Map data = d.dataCopy();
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

// The amount is copied as stored, without the conversion to a whole number that archivedAmount
// makes.
QCoro::Task<qint64> CurrencyArchivePhases::snapshotDepenses(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    const docdb::CollectionReference rows = job.archiveRef.collection(JK::depenses);
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.docs.depenses, kNeedsRow, readAgain(&CurrencyArchiveSelection::forEachDepense, job), CurrencyArchivePhase::snapshotExpenses, persist,
        [&rows, &job](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            // Built for the row alone: the page's documents are let go when it is written.
            const docdb::Map data = d.dataCopy();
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

// Runs before applyCaisses so that the row and its snapshot show a session still open as it was,
// before a closing time and amount are filled in.
QCoro::Task<qint64> CurrencyArchivePhases::snapshotCaisses(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    const docdb::CollectionReference rows = job.archiveRef.collection(JK::caisses);
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.docs.caisses, kNeedsRow, readAgain(&CurrencyArchiveSelection::forEachCaisse, job), CurrencyArchivePhase::snapshotCaisses, persist,
        [&rows, &job](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            // Built for the row alone: the page's documents are let go when it is written.
            const docdb::Map data = d.dataCopy();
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

// Common to the four apply phases. The archive id is the field by which the selection recognises a
// document already marked, so it has to go in the same write as the other changes.
docdb::Map archiveMarks(const ArchiveJob& job, const docdb::Timestamp& at) {
    return docdb::Map{{JK::deviseArchive, job.oldDevise}, {JK::currencyArchiveId, job.archiveId}, {JK::currencyArchivedAt, at}};
}

}  // namespace

QCoro::Task<qint64> CurrencyArchivePhases::applyCommandes(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    // Read once for the whole phase, so all its documents carry the same time whichever slice they
    // fall in.
    const docdb::Timestamp at = docdb::Timestamp::fromDateTime(clock_.now());
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.docs.commandes, kNeedsMark, readAgain(&CurrencyArchiveSelection::forEachCommande, job), CurrencyArchivePhase::applyOrders, persist,
        [&job, at, this](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            docdb::Map marks{{JK::trashed, true}};
            for (const auto& [k, v] : archiveMarks(job, at)) marks.insert(k, v);
            const qint64 credit = archivedAmount(d, CommandeKeys::credit);
            // A credit of 500 becomes 0 on the live order and 500 in the archive field. With no
            // credit neither field is written, so the merge leaves any archived value already
            // there untouched.
            if (credit > 0) {
                marks.insert(JK::credit, qint64(0));
                marks.insert(JK::creditArchive, credit);
            }
            batch.set(db_.doc(d.path()), marks, mergeWrite());
        });
    co_return co_await writing;
}

// Sets the voucher and the balance to 0 and keeps both under archive fields, the balance with its
// sign: 200 and -50 become 0 and 0, with 200 and -50 archived.
QCoro::Task<qint64> CurrencyArchivePhases::applyClients(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    const docdb::Timestamp at = docdb::Timestamp::fromDateTime(clock_.now());
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.docs.clients, kNeedsMark, readClientsAgain(job), CurrencyArchivePhase::applyClients, persist,
        [&job, at, this](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            // These four fields are written whatever the amounts, so a second pass over the same
            // client would replace the archived amounts with 0. The kNeedsMark bit and the set of
            // written ids in writeSlices prevent that.
            docdb::Map marks{{JK::carteReduction, qint64(0)},
                             {JK::soldeCompte, qint64(0)},
                             {JK::carteReductionArchive, archivedAmount(d, JK::carteReduction)},
                             {JK::soldeCompteArchive, archivedAmount(d, JK::soldeCompte)}};
            for (const auto& [k, v] : archiveMarks(job, at)) marks.insert(k, v);
            batch.set(db_.doc(d.path()), marks, mergeWrite());
        });
    co_return co_await writing;
}

QCoro::Task<qint64> CurrencyArchivePhases::applyDepenses(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    const docdb::Timestamp at = docdb::Timestamp::fromDateTime(clock_.now());
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.docs.depenses, kNeedsMark, readAgain(&CurrencyArchiveSelection::forEachDepense, job), CurrencyArchivePhase::applyExpenses, persist,
        [&job, at, this](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            // The cancellation and the archive id go in one write. An expense cancelled without
            // that id would be left out by forEachDepense when the archive is resumed.
            docdb::Map marks{{JK::annulee, true}};
            for (const auto& [k, v] : archiveMarks(job, at)) marks.insert(k, v);
            batch.set(db_.doc(d.path()), marks, mergeWrite());
        });
    co_return co_await writing;
}

QCoro::Task<qint64> CurrencyArchivePhases::applyCaisses(qint64 completed, const ArchiveJob& job, PersistProgress persist) {
    const docdb::Timestamp at = docdb::Timestamp::fromDateTime(clock_.now());
    // The closing time is stored as text, unlike the archive time, which is a timestamp.
    const QString closedAt = Caisse::isoText(clock_.now());
    QCoro::Task<qint64> writing = writeSlices(
        completed, job.docs.caisses, kNeedsMark, readAgain(&CurrencyArchiveSelection::forEachCaisse, job), CurrencyArchivePhase::applyCaisses, persist,
        [&job, at, closedAt, this](LedgerBatch& batch, const docdb::DocumentSnapshot& d) {
            docdb::Map marks = archiveMarks(job, at);
            // A session still open is closed as it stands: on its closing amount when it has
            // one, else on what it opened with.
            if (d.get(JK::closedAt).isNull()) {
                marks.insert(JK::closedAt, closedAt);
                docdb::Value closing = d.get(JK::closingAmount);
                if (closing.isNull()) closing = d.get(JK::initialAmount);
                // With neither amount known the session closes on 0, so the closing amount is
                // never left null beside a closing time.
                if (closing.isNull()) closing = docdb::Value(qint64(0));
                marks.insert(JK::closingAmount, closing);
            }
            batch.set(db_.doc(d.path()), marks, mergeWrite());
        });
    co_return co_await writing;
}
