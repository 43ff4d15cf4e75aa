/*
 * Records, edits and cancels expenses and cash entries so that each movement and its effect on the
 * till go into one ledger batch. A write first settles who is signed in, then checks the entry as
 * it will read once stored, queues the document and the till transaction, and commits last; a
 * return before the commit leaves the batch unsent. Edits and cancellations start from the stored
 * entry, read again through changeable. A receipt is uploaded in the background after the entry is
 * recorded, so its failure doesn't undo the entry.
 */
#include "expenses/depense_service.h"

#include "cash/caisse.h"
#include "expenses/depense_keys.h"
#include "expenses/expenses_log.h"
#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/offline_safe.h"
#include "foundation/picture_preparation.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "ledger/cash_transaction_ids.h"
#include "ledger/ledger_batch.h"
#include "platform/file_storage.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QFile>
#include <QFileInfo>

namespace DK = DepenseKeys;
using docdb::Map;
using docdb::Value;

namespace {

const QString kJpeg = QStringLiteral("image/jpeg");
const QString kMiscFolder = QStringLiteral("misc");

// The error carries the translation key that errorKey later hands to the screen; the detail is for
// diagnosis and isn't returned by errorKey.
DepenseOutcome refused(const char* code, const QString& key, const QString& detail, const QString& id = {}) {
    DepenseOutcome o;
    o.id = id;
    o.error = std::make_exception_ptr(dorvik::Error(QString::fromLatin1(code), key, detail));
    return o;
}

DepenseOutcome failed(std::exception_ptr error, const QString& id) {
    DepenseOutcome o;
    o.id = id;
    o.error = std::move(error);
    return o;
}

// Carries a status and no exception, which is why errorKey looks at the status before the error.
DepenseOutcome noOpenSession(const QString& id) {
    DepenseOutcome o;
    o.status = DepenseOutcome::Status::noOpenSession;
    o.id = id;
    return o;
}

QString textOf(const Value& v) { return records::textForm(v).value_or(QString()); }

// Only the reference number is made searchable: these terms are what the search condition of the
// list's query is matched against.
Value searchTermsOf(const QString& numero) {
    docdb::Array terms;
    for (const QString& t : SearchTerms::setSearchParam(numero)) terms.push_back(t);
    return Value(std::move(terms));
}

// A map without a shop gives "", which justificatifPath files under the misc folder.
QString shopIdOf(const Map& map) {
    const Value shop = map.value(DK::boutique);
    return shop.isMap() ? textOf(shop.toMap().value(DK::id)) : QString();
}

// The service may be gone before the upload ends: it holds its own copies.
QCoro::Task<void> uploadAndAttach(platform::FileStorage* files, CashDevice device, QString path, QString expenseId,
                                  QByteArray bytes) {
    // The order matters: the address exists only once the bytes are stored, and the entry is given
    // the address last, so it never points to a receipt that wasn't uploaded.
    co_await files->putBytes(path, bytes, kJpeg);
    const QString url = co_await files->downloadUrl(path);
    LedgerBatch ledger(device.db, DepenseTags::justificatif);
    ledger.update(device.db.collection(DK::collection).doc(expenseId), Map{{DK::justificatifUrl, url}});
    if (!co_await ledger.commit(LedgerCommitter(device.guard.get())))
        qCWarning(lcExpenses) << "the receipt's address was not stored for" << expenseId;
}

// An id holding "/" would add a folder level, and "." or ".." would name another folder, so such
// ids are turned down.
bool isPlainSegment(const QString& s) {
    return !s.isEmpty() && s != QStringLiteral(".") && s != QStringLiteral("..") && !s.contains(QLatin1Char('/'));
}

// What is about to be stored must read back as an entry of a positive amount, with its receipt
// (when given) under plain path segments; else the refusal.
struct Written {
    std::optional<Depense> entry;
    std::optional<QString> path;
    std::optional<DepenseOutcome> refusal;
};

Written checkWritten(const QString& id, const Map& map, const std::optional<QByteArray>& receipt) {
    Written w;
    // Only a record that can't be read becomes a refusal; other exceptions go on to the caller.
    try {
        w.entry = Depense::fromJson(id, map);
    } catch (const records::RecordError&) {
        w.refusal = failed(std::current_exception(), id);
        return w;
    }
    if (w.entry->montant <= 0) {
        // Zero is refused as well as a negative amount: the direction of a movement comes from its
        // kind, not from the sign of its amount.
        w.refusal = refused(dorvik::Code::InvalidArgument, DepenseErrors::amountPositive, QString::number(w.entry->montant), id);
    } else if (receipt && !receipt->isEmpty()) {
        // Set only when there is a receipt with bytes, so callers can take a path as the sign that
        // an upload is due. A receipt that can't be given a path refuses the whole write, before
        // anything is stored.
        w.path = DepenseService::justificatifPath(shopIdOf(map), id);
        if (!w.path) w.refusal = refused(dorvik::Code::InvalidArgument, DepenseErrors::receiptPath, shopIdOf(map), id);
    }
    return w;
}

}  // namespace

QString DepenseOutcome::errorKey() const {
    if (status == Status::noOpenSession) return DepenseErrors::mustOpenCashRegister;
    if (!error) return QString();
    try {
        // Rethrowing is the way to get back the type of a stored exception. An error without a
        // translation key of its own falls to the unknown error key below.
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        return e.translationKey();
    } catch (...) {
    }
    return dorvik::kUnknownErrorKey;
}

// files may be null: entries are then recorded as usual and attachJustificatif does nothing.
DepenseService::DepenseService(CashDevice device, platform::FileStorage* files)
    : device_(std::move(device)), files_(files) {}

QString DepenseService::createTransactionText(const Depense& entry) {
    if (entry.isEntree()) return QStringLiteral("Entrée d'argent: ") + entry.description;
    return QStringLiteral("Sortie d'argent (") + entry.source + QStringLiteral("): ") + entry.description;
}

QString DepenseService::cancelTransactionText(const Depense& entry) {
    return (entry.isEntree() ? QStringLiteral("Annulation d'une entree: ") : QStringLiteral("Annulation d'une dépense: ")) +
           entry.description;
}

QString DepenseService::editTransactionText(const Depense& entry) {
    return QStringLiteral("Modification d'une dépense: ") + entry.description;
}

std::optional<QString> DepenseService::justificatifPath(const QString& shopId, const QString& expenseId) {
    // Shop "s1" and expense "e1" give "depenses/s1/e1.jpg"; without a shop it is
    // "depenses/misc/e1.jpg". The path depends on the two ids alone, so a later receipt of the
    // same expense goes to the same place.
    const QString folder = shopId.isEmpty() ? kMiscFolder : shopId;
    if (!isPlainSegment(folder) || !isPlainSegment(expenseId)) return std::nullopt;
    const QString path = QStringLiteral("depenses/%1/%2.jpg").arg(folder, expenseId);
    // The storage's own rule besides: ASCII letters, digits, ".", "_" and "-" only.
    if (!platform::isValidStoragePath(path)) return std::nullopt;
    return path;
}

QCoro::Task<std::optional<JustificatifPhoto>> DepenseService::pickJustificatif(FilePicker& picker) {
    auto pick = picker.pick(FilePick{FilePick::Kind::picture, {}, trKey("expense_receipt_add"), false});
    const std::vector<PickedFile> files = co_await pick;
    // Nothing picked, a file that can't be opened and a picture that can't be converted all return
    // nothing, so the caller can't tell them apart.
    if (files.empty()) co_return std::nullopt;
    const QString* file = &files.front().path;
    QFile f(*file);
    if (!f.open(QIODevice::ReadOnly)) co_return std::nullopt;
    std::optional<QByteArray> jpeg = PicturePreparation::narrowedJpeg(f.readAll(), kReceiptMaxWidth, kReceiptJpegQuality);
    if (!jpeg) co_return std::nullopt;
    co_return JustificatifPhoto{std::move(*jpeg), QFileInfo(*file).fileName()};
}

// Throws when the document is missing or unreadable; changeable turns that into a refusal. The id
// is taken by value because the coroutine still uses it after it has been suspended.
QCoro::Task<DepenseService::Stored> DepenseService::readStored(QString id) const {
    const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(device_.guard, device_.db.collection(DK::collection).doc(id));
    if (!snap.exists())
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::NotFound), DepenseErrors::notFound, id);
    // The raw map goes along with the entry because updateAtomic merges its changes into it, which
    // keeps fields the entry type may not hold.
    co_return Stored{snap.data(), Depense::fromJson(id, snap.data())};
}

// The common gate of updateAtomic and cancelAtomic. Callers must look at refusal first: only
// without one are both user and stored sure to be set. The checks run from signed in, to readable,
// to not yet cancelled, to permitted, and the first that fails gives the reason.
QCoro::Task<DepenseService::Changeable> DepenseService::changeable(QString id, UserAction right) const {
    Changeable c;
    // The device's user source may itself be unset, which counts as nobody signed in.
    c.user = device_.user ? device_.user() : std::nullopt;
    if (!c.user) {
        c.refusal = refused(dorvik::Code::PermissionDenied, DepenseErrors::accessDenied, QStringLiteral("nobody signed in"), id);
        co_return c;
    }
    try {
        c.stored = co_await readStored(id);
    } catch (const std::exception&) {
        c.refusal = failed(std::current_exception(), id);
        co_return c;
    }
    // Rights are judged on the entry just read, not on the copy the screen passed in, which may be
    // out of date.
    const Depense& current = c.stored->entry;
    // Another device, or a stale copy on this screen, may have cancelled it already.
    if (current.annulee)
        c.refusal = refused(dorvik::Code::FailedPrecondition, DepenseErrors::alreadyCancelled, id, id);
    else if (!(right == UserAction::annulerDepense ? current.mayCancel(*c.user, device_.permissions(), device_.now())
                                                   : current.mayEdit(*c.user, device_.permissions(), device_.now())))
        c.refusal = refused(dorvik::Code::PermissionDenied, DepenseErrors::accessDenied, id, id);
    co_return c;
}

// The batch is held by reference across the suspension, so the caller must await this while the
// batch is still alive. The status becomes recorded only when the commit reports no error.
QCoro::Task<DepenseOutcome> DepenseService::commit(LedgerBatch& ledger, QString id) const {
    DepenseOutcome o;
    o.id = id;
    o.error = (co_await ledger.commitTellingWhy(LedgerCommitter(device_.guard.get()))).error;
    if (!o.error) o.status = DepenseOutcome::Status::recorded;
    co_return o;
}

QCoro::Task<DepenseOutcome> DepenseService::createAtomic(Map map, std::optional<QByteArray> receipt) {
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    if (!user) co_return refused(dorvik::Code::PermissionDenied, DepenseErrors::accessDenied, QStringLiteral("nobody signed in"));
    // The reference gets its id before anything is written, because the receipt's path and the
    // till transaction's id are both derived from it.
    const docdb::DocumentReference ref = device_.db.collection(DK::collection).doc();
    const QString id = ref.id();
    // Whatever map the form was given, the copy stored carries none of the shop's secrets.
    if (const Value shop = map.value(DK::boutique); shop.isMap()) map.insert(DK::boutique, Boutique::embeddedCopy(shop.toMap()));
    // From here the service's own values replace whatever the form's map held under these keys:
    // the author, the search terms and the cancelled flag aren't the caller's to choose.
    map.insert(DK::utilisateur, user->toJson());
    map.insert(DK::searchTerme, searchTermsOf(textOf(map.value(DK::numeroDepense))));
    map.insert(DK::annulee, false);
    // The server keeps its own time of the write: the author's edit window runs from it.
    map.insert(DK::createdAt, docdb::FieldValue::serverTimestamp());

    // What every reader skips is never written.
    const Written written = checkWritten(id, map, receipt);
    if (written.refusal) co_return *written.refusal;
    const std::optional<Depense>& entry = written.entry;
    const std::optional<QString>& path = written.path;

    LedgerBatch ledger(device_.db, DepenseTags::createAtomic);
    ledger.set(ref, map);
    // An effect of 0 means the entry moves no till, so no session is needed. Otherwise the
    // transaction joins the same batch as the entry; if it can't be queued, the return comes
    // before the commit and the entry isn't stored either. It is dated with the entry's own date.
    if (const qint64 effect = entry->cashEffect();
        effect != 0 && !Caisse::queueTransactionInBatch(effect, ledger, CashTransactionIds::expense(id),
                                                        createTransactionText(*entry), std::nullopt, entry->dateDepense,
                                                        device_))
        co_return noOpenSession(id);
    DepenseOutcome outcome = co_await commit(ledger, id);
    // Only a recorded entry gets its receipt, since the upload ends by updating that document. The
    // outcome is returned without waiting for it.
    if (outcome.recorded() && path) attachJustificatif(*path, id, *receipt);
    co_return outcome;
}

// Adds an entry to a batch that the caller commits, and reports a problem by throwing instead of
// by an outcome. Apart from the shop's copy the map is stored as given, so author, search terms,
// cancelled flag and creation time are there only if the caller put them in.
void DepenseService::queueEntry(LedgerBatch& ledger, const QString& id, Map map) {
    if (const Value shop = map.value(DK::boutique); shop.isMap()) map.insert(DK::boutique, Boutique::embeddedCopy(shop.toMap()));
    const Written written = checkWritten(id, map, std::nullopt);
    // Each refusal made by checkWritten carries an exception, which this relies on: rethrowing a
    // null one is undefined.
    if (written.refusal) std::rethrow_exception(written.refusal->error);
    // Its cash transaction would need this device's session, which the caller's batch does not resolve.
    if (written.entry->cashEffect() != 0)
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::InvalidArgument), dorvik::kUnknownErrorKey,
                            QStringLiteral("a queued expense moves no till: ") + written.entry->source);
    ledger.set(ledger.db().collection(DK::collection).doc(id), map);
}

// From the entry passed in only the id is used; what it held before comes from the database.
QCoro::Task<DepenseOutcome> DepenseService::updateAtomic(Depense entry, Map patch, std::optional<QByteArray> receipt) {
    const Changeable found = co_await changeable(entry.id, UserAction::modifierDepense);
    if (found.refusal) co_return *found.refusal;
    const Stored& stored = *found.stored;
    const Depense& before = stored.entry;

    // Keys outside the editable list are dropped without an error, so a patch can't touch the
    // author or the cancelled flag unless that list names them.
    Map changes;
    for (const QString& key : DK::editable)
        if (const Value* v = patch.find(key)) changes.insert(key, *v);
    // The check runs on the stored data with the changes laid over it: a patch may hold a single
    // field, but the result must still be a complete entry.
    Map merged = stored.data;
    for (const auto& [key, value] : changes) merged.insert(key, value);
    const Written written = checkWritten(entry.id, merged, receipt);
    if (written.refusal) co_return *written.refusal;
    const std::optional<Depense>& after = written.entry;
    const std::optional<QString>& path = written.path;

    LedgerBatch ledger(device_.db, DepenseTags::updateAtomic);
    if (!changes.isEmpty()) ledger.update(device_.db.collection(DK::collection).doc(entry.id), changes);
    // The till keeps what the entry moved: only the difference goes in, on today's session.
    const qint64 difference = after->cashEffect() - before.cashEffect();
    // With an effect of -5000 before and -7000 after, -2000 is queued; if the edited entry no
    // longer moves the till, +5000 gives the money back. An edit that leaves the effect alone
    // needs no open session. The transaction is dated now, not on the entry's day.
    if (difference != 0 && !Caisse::queueTransactionInBatch(difference, ledger, CashTransactionIds::expenseEdit(entry.id),
                                                            editTransactionText(*after), std::nullopt, device_.now(), device_))
        co_return noOpenSession(entry.id);
    // Preset to recorded for the edit that only adds a receipt: the batch is then empty, there is
    // nothing to commit, and the upload below must still start.
    DepenseOutcome outcome;
    outcome.id = entry.id;
    outcome.status = DepenseOutcome::Status::recorded;
    if (ledger.size() > 0) outcome = co_await commit(ledger, entry.id);
    if (outcome.recorded() && path) attachJustificatif(*path, entry.id, *receipt);
    co_return outcome;
}

QCoro::Task<DepenseOutcome> DepenseService::cancelAtomic(Depense entry) {
    const Changeable found = co_await changeable(entry.id, UserAction::annulerDepense);
    if (found.refusal) co_return *found.refusal;
    // The amount to reverse comes from the stored entry, so edits made since the screen loaded it
    // are counted.
    const Depense& current = found.stored->entry;
    const Utilisateur& user = *found.user;

    // Read once, so the cancellation and its till transaction bear the same time.
    const QDateTime now = device_.now();
    LedgerBatch ledger(device_.db, DepenseTags::cancelAtomic);
    // The entry is kept and marked, with who cancelled it and when; the list hides it through
    // shownOnList.
    ledger.update(device_.db.collection(DK::collection).doc(entry.id),
                  Map{{DK::annulee, true}, {DK::dateAnnulation, Value(now)}, {DK::annulePar, user.toJson()}});
    // The opposite of the current effect brings the till back to where it was, earlier edits
    // included: -5000 at creation and -2000 at an edit leave a current effect of -7000, and +7000
    // makes the sum 0. Without an open session neither the mark nor the reversal is committed.
    if (const qint64 effect = current.cashEffect();
        effect != 0 && !Caisse::queueTransactionInBatch(-effect, ledger, CashTransactionIds::expenseCancel(entry.id),
                                                        cancelTransactionText(current), std::nullopt, now, device_))
        co_return noOpenSession(entry.id);
    co_return co_await commit(ledger, entry.id);
}

void DepenseService::attachJustificatif(QString path, QString expenseId, QByteArray bytes) const {
    if (!files_) return;
    // The task owns its path, id, bytes and device copy, while the storage is held by plain
    // pointer and must outlive the upload. Failures are logged, as the outcome has already gone
    // back to the caller.
    runInBackground(uploadAndAttach(files_, device_, std::move(path), std::move(expenseId), std::move(bytes)),
                    logBackgroundFailure(QStringLiteral("expense receipt")));
}
