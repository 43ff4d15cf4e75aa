/*
 * Stores payslips as documents, one per employee and month, and moves them between draft and
 * validated. The methods that write check the user's right first, queue their changes in a
 * LedgerBatch and commit it through hrCommit, so a payslip and the bonuses tied to it change
 * together. Validation, deletion and the return to draft first read the stored payslip and let its
 * status decide, not the copy the caller holds. The database, clock, session and guard all come
 * from the one HrSources member.
 */
#include "hr/bulletin_service.h"

#include "hr/hr_commit.h"
#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "hr/bulletin_keys.h"
#include "hr/employer_copy.h"
#include "hr/hr_rights.h"
#include "hr/ligne_bulletin_keys.h"
#include "hr/prime_service.h"
#include "hr/rh_audit_service.h"
#include "session/session_user_source.h"

#include <cmath>

namespace BulletinSvcK = BulletinKeys;

namespace {

// A stored total: a finite number, else 0 (a text is not summed).
double bulletinNumberOr0(const docdb::Value& v) {
    if (!v.isNumber()) return 0;
    const double d = v.toDouble();
    // A single NaN or infinity would otherwise spoil the whole year's sum.
    return std::isfinite(d) ? d : 0;
}


}  // namespace

BulletinService::BulletinService(HrSources sources) : sources_(std::move(sources)) {}

bool BulletinService::canManage() const { return HrRights::may(sources_.session, UserAction::gererBulletins); }

bool BulletinService::canValidate() const { return HrRights::may(sources_.session, UserAction::validerBulletins); }

docdb::CollectionReference BulletinService::bulletins() const { return sources_.db.collection(BulletinSvcK::collection); }

int BulletinService::currentYear() const { return sources_.clock.now().date().year(); }

// Employee "e7", year 2025 and month 3 give "e7_2025_03". The same three values give the same id
// each time, which is what makes a second payslip for a month collide with the first; with another
// format, months already stored could be made again.
QString BulletinService::idFor(const QString& employerId, int annee, int mois) {
    return QStringLiteral("%1_%2_%3").arg(employerId).arg(annee).arg(mois, 2, 10, QLatin1Char('0'));
}

// Checks the lines before changing anything, then fills in what is derived. A missing or null list
// is reported as a missing field, any other type as an invalid one; an empty list passes and gives
// totals of 0.
docdb::Map BulletinService::prepared(docdb::Map map) {
    namespace K = BulletinSvcK;
    const docdb::Value* lignes = map.find(K::lignes);
    if (!lignes || lignes->isNull()) throw records::RecordError(records::ErrorKeys::missingField, K::lignes);
    if (!lignes->isArray()) throw records::RecordError(records::ErrorKeys::invalidField, K::lignes);
    double brut = 0;
    double retenues = 0;
    for (const docdb::Value& item : lignes->toArray()) {
        if (!item.isMap()) throw records::RecordError(records::ErrorKeys::invalidField, K::lignes);
        // Amounts are read through the line's own fromJson, so the totals rest on the same reading
        // of a line as a LigneBulletin made elsewhere from that map.
        const LigneBulletin line = LigneBulletin::fromJson(item.toMap());
        brut += line.gain;
        retenues += line.retenue;
    }
    // Lines with gains of 1000 and 200 and a deduction of 150 store 1200, 150 and 1050. The sums
    // are finished before this first insert because lignes points into map, which an insert may
    // rearrange.
    map.insert(K::totalBrut, brut);
    map.insert(K::totalRetenues, retenues);
    map.insert(K::totalNet, brut - retenues);
    const docdb::Value employe = map.value(K::employe);
    // The ids used by the queries are taken from the employee copy, so the two cannot disagree.
    // Without such a copy, the given ids stay as they are.
    if (employe.isMap()) {
        map.insert(K::employerId, employe.toMap().value(K::copyId));
        map.insert(K::entrepriseId, records::nullable(EmployerCopy::entrepriseIdOf(employe.toMap())));
    }
    // Replaces any creation time the caller gave, whereas a status that was given is kept.
    map.insert(K::createdAt, docdb::FieldValue::serverTimestamp());
    if (map.value(K::statut).isNull()) map.insert(K::statut, BulletinStatut::brouillon);
    return map;
}

// For a caller with no other writes to commit: it opens a fresh batch and leaves the rest to the
// other create.
QCoro::Task<Bulletin> BulletinService::create(docdb::Map map) const {
    auto creating = create(std::move(map), LedgerBatch(sources_.db, QStringLiteral("hr: payslip")));
    co_return co_await creating;
}

// Runs in a fixed order: right, derived fields, checks, lookup, commit, read back. Up to the
// commit nothing is written, so a refusal before it leaves the caller's queued writes undone as
// well.
QCoro::Task<Bulletin> BulletinService::create(docdb::Map map, LedgerBatch ledger) const {
    HrRights::require(sources_.session, UserAction::gererBulletins);
    const docdb::Map data = prepared(std::move(map));
    // Refused here rather than stored as a payslip no list can read.
    const Bulletin checked = Bulletin::fromJson(QString(), data, currentYear());
    bool monthRead = false;
    // The month is parsed from its text, so "3" and "03" lead to the same id, while "13" or a
    // month's name is refused as an invalid field.
    const int mois = checked.periode.toInt(&monthRead);
    // Without this check, payslips lacking an employee would share an id such as "_2025_03".
    if (checked.employe.id.isEmpty()) throw records::RecordError(records::ErrorKeys::missingField, BulletinSvcK::employerId);
    if (!monthRead || mois < 1 || mois > 12) throw records::RecordError(records::ErrorKeys::invalidField, BulletinSvcK::periode);
    const docdb::DocumentReference ref = bulletins().doc(idFor(checked.employe.id, checked.annee, mois));
    // Builds the one error for both ways of finding a duplicate, the lookup and the refused
    // commit, so the caller handles a single key.
    const auto alreadyMade = [&ref] {
        return dorvik::Error(QString::fromLatin1(dorvik::Code::AlreadyExists), alreadyExistsKey,
                             QStringLiteral("the payslip %1 exists").arg(ref.id()));
    };
    // A double press is told here without a refused commit for the write indicator; the
    // create below still refuses one made meanwhile elsewhere.
    auto looking = getDocOfflineSafe(sources_.guard, ref);
    const docdb::DocumentSnapshot before = co_await looking;
    if (before.exists()) throw alreadyMade();
    ledger.create(ref, data);
    try {
        auto committing = hrCommit(sources_.guard, std::move(ledger));
        co_await committing;
    } catch (const std::exception& e) {
        // Only a refusal for an existing document is reworded; the bare throw passes any other
        // error on unchanged, with its own type.
        if (!dorvik::hasCode(e, dorvik::Code::AlreadyExists)) throw;
        throw alreadyMade();
    }
    // data still holds a placeholder for the creation time, so the payslip returned is read from
    // the store, where the server's time is filled in.
    auto reading = readBack(ref);
    co_return co_await reading;
}

// A missing document is an error here, not an empty result as in find, because create has just
// committed it. The error therefore does not mean that the write failed.
QCoro::Task<Bulletin> BulletinService::readBack(docdb::DocumentReference ref) const {
    auto reading = getDocOfflineSafe(sources_.guard, ref);
    const docdb::DocumentSnapshot snap = co_await reading;
    if (!snap.exists())
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::NotFound), dorvik::kUnknownErrorKey,
                            QStringLiteral("the payslip %1 does not read back").arg(ref.id()));
    co_return Bulletin::fromJson(snap.id(), snap.data(), currentYear());
}

QCoro::Task<std::optional<Bulletin>> BulletinService::find(QString id) const {
    auto reading = getDocOfflineSafe(sources_.guard, bulletins().doc(id));
    const docdb::DocumentSnapshot snap = co_await reading;
    // A missing payslip is no error at this level: changerStatut and revenirEnBrouillon turn it
    // into not-found, and remove takes it as already done.
    if (!snap.exists()) co_return std::nullopt;
    co_return Bulletin::fromJson(snap.id(), snap.data(), currentYear());
}

docdb::Query BulletinService::paginate(const QString& employerId) const {
    // The true asks for descending order.
    return bulletins().whereEqualTo(BulletinSvcK::employerId, employerId).orderBy(BulletinSvcK::dateBulletin, true);
}

docdb::Query BulletinService::paginateByEntreprise(const QString& entrepriseId, std::optional<int> annee,
                                                   const std::optional<QString>& employerId,
                                                   const std::optional<QString>& periode) const {
    namespace K = BulletinSvcK;
    // Each condition returns a new query, so q must be reassigned; a dropped result would lose its
    // filter.
    docdb::Query q = bulletins().whereEqualTo(K::entrepriseId, entrepriseId);
    if (employerId && !employerId->isEmpty()) q = q.whereEqualTo(K::employerId, *employerId);
    if (annee) q = q.whereEqualTo(K::annee, *annee);
    if (periode && !periode->isEmpty()) q = q.whereEqualTo(K::periode, *periode);
    // periode is ordered as text, which follows the calendar as long as months are stored on two
    // digits: "10" sorts after "09", but "9" would sort after "10".
    return q.orderBy(K::annee, true).orderBy(K::periode, true);
}

// One match is enough, hence the limit of 1. The month is compared as text, not parsed as in
// create: "3" does not find a payslip stored with "03".
QCoro::Task<bool> BulletinService::existsForPeriod(int annee, QString employerId, QString periode) const {
    namespace K = BulletinSvcK;
    auto reading = getQueryOfflineSafe(
        sources_.guard,
        bulletins().whereEqualTo(K::employerId, employerId).whereEqualTo(K::annee, annee).whereEqualTo(K::periode, periode).limit(1));
    const docdb::QuerySnapshot found = co_await reading;
    co_return !found.docs().empty();
}

// Tries the server-side sum first and adds up the documents only when that gives no usable number.
// The result is rounded half away from zero: 1200.5 gives 1201.
QCoro::Task<double> BulletinService::masseSalarialeAnnee(int annee, QString entrepriseId) const {
    namespace K = BulletinSvcK;
    const docdb::Query year = bulletins().whereEqualTo(K::entrepriseId, entrepriseId).whereEqualTo(K::annee, annee);
    // The engine sums the index rows that carry the net total, the payslips left unread; a
    // client that cannot, or a total it cannot add up, has the documents read.
    auto summing = getFirestoreAggregateOnline(
        sources_.guard, year, {docdb::AggregateField{docdb::AggregateField::Kind::Sum, K::totalNet, QStringLiteral("sum")}}, true);
    const std::optional<docdb::AggregateSnapshot> summed = co_await summing;
    double total = 0;
    // No aggregate at all becomes an empty value, which is no number, so it takes the same path
    // below as a sum that is not finite.
    const docdb::Value sum = summed ? summed->get(QStringLiteral("sum")) : docdb::Value();
    if (sum.isNumber() && std::isfinite(sum.toDouble())) {
        total = sum.toDouble();
    } else {
        auto reading = getQueryOfflineSafe(sources_.guard, year);
        const docdb::QuerySnapshot found = co_await reading;
        for (const docdb::DocumentSnapshot& d : found.docs()) total += bulletinNumberOr0(d.get(K::totalNet));
    }
    // Payslips stored before amounts were whole may carry fractions: the year's sum is whole.
    co_return double(Money::roundHalfAwayFromZero(total));
}

// Writes only the given keys and does not go through prepared, so totals are not worked out again:
// a caller who changes the lines must send the new totals too.
QCoro::Task<void> BulletinService::update(Bulletin bulletin, docdb::Map data) const {
    namespace K = BulletinSvcK;
    HrRights::require(sources_.session, UserAction::gererBulletins);
    // The presence of one of these keys is enough to require the second right, whatever value it
    // carries.
    for (const QString& key : {K::statut, K::validePar, K::dateValidation})
        if (data.contains(key)) HrRights::require(sources_.session, UserAction::validerBulletins);
    LedgerBatch ledger(sources_.db, QStringLiteral("hr: payslip update"));
    ledger.update(bulletins().doc(bulletin.id), data);
    auto committing = hrCommit(sources_.guard, std::move(ledger));
    co_await committing;
}

// Goes one way only, from draft to validated. The early false comes before any batch exists, so a
// repeated call neither pays the bonuses nor logs a second time.
QCoro::Task<bool> BulletinService::changerStatut(Bulletin bulletin) const {
    namespace K = BulletinSvcK;
    HrRights::require(sources_.session, UserAction::validerBulletins);
    // The stored status decides: a copy read before another manager validated must not
    // validate again under a second name.
    auto current = find(bulletin.id);
    const std::optional<Bulletin> stored = co_await current;
    if (!stored)
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::NotFound), dorvik::kUnknownErrorKey,
                            QStringLiteral("the payslip %1 is gone").arg(bulletin.id));
    if (stored->isValide()) co_return false;
    // The name recorded is that of the user signed in after the read has finished; with nobody
    // signed in, an empty text is stored.
    const std::optional<Utilisateur> user = sources_.session.user();
    LedgerBatch ledger(sources_.db, QStringLiteral("hr: payslip validation"));
    ledger.update(bulletins().doc(bulletin.id), docdb::Map{{K::statut, BulletinStatut::valide},
                                                           {K::validePar, user ? user->id : QString()},
                                                           {K::dateValidation, docdb::FieldValue::serverTimestamp()}});
    const PrimeService primes(sources_);
    // Adds the bonus changes to the same ledger and must finish before the ledger is moved into
    // hrCommit, or they would miss the commit.
    auto paying = primes.markPayeeForBulletin(ledger, bulletin.id);
    co_await paying;
    auto committing = hrCommit(sources_.guard, std::move(ledger));
    co_await committing;
    // Logged after the commit, so a validation that failed leaves no entry; a payslip without a
    // company is logged with an empty one.
    RhAuditService(sources_).log(stored->entrepriseId().value_or(QString()), bulletin.id);
    co_return true;
}

// Deleting a payslip that is already gone ends quietly, so a repeated call does no harm. The
// release of the bonuses is queued with the deletion, so none stays tied to a payslip that no
// longer exists.
QCoro::Task<void> BulletinService::remove(Bulletin bulletin) const {
    HrRights::require(sources_.session, UserAction::gererBulletins);
    auto current = find(bulletin.id);
    const std::optional<Bulletin> stored = co_await current;
    if (!stored) co_return;
    if (stored->isValide())
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::FailedPrecondition), validatedNotDeletedKey,
                            QStringLiteral("the payslip %1 is validated").arg(bulletin.id));
    LedgerBatch ledger(sources_.db, QStringLiteral("hr: payslip deletion"));
    ledger.remove(bulletins().doc(bulletin.id));
    const PrimeService primes(sources_);
    auto releasing = primes.releaseFromBulletin(ledger, bulletin.id);
    co_await releasing;
    auto committing = hrCommit(sources_.guard, std::move(ledger));
    co_await committing;
}

// Rests on the user's own flags, not on HrRights: a root user passes, as does one not bound to a
// shop; with nobody signed in the answer is false.
bool BulletinService::canReturnToDraft() const {
    const std::optional<Utilisateur> user = sources_.session.user();
    return user && (user->isRoot || !user->isShopBound());
}

QCoro::Task<bool> BulletinService::revenirEnBrouillon(Bulletin bulletin, QString motif) const {
    namespace K = BulletinSvcK;
    if (!canReturnToDraft())
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::PermissionDenied), QStringLiteral("permission_denied"),
                            QStringLiteral("only the owner sends a validated payslip back to draft"));
    // Trimmed before the test, so a reason made of spaces counts as none, and the trimmed text is
    // what gets stored.
    motif = motif.trimmed();
    if (motif.isEmpty())
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::InvalidArgument), reasonRequiredKey, QStringLiteral("no reason given"));
    auto current = find(bulletin.id);
    const std::optional<Bulletin> stored = co_await current;
    if (!stored)
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::NotFound), dorvik::kUnknownErrorKey,
                            QStringLiteral("the payslip %1 is gone").arg(bulletin.id));
    // A payslip that is already a draft keeps the reason, name and date of its earlier return.
    if (!stored->isValide()) co_return false;
    const std::optional<Utilisateur> user = sources_.session.user();
    LedgerBatch ledger(sources_.db, QStringLiteral("hr: payslip back to draft"));
    // The validation's keys are deleted, not blanked, so the draft carries no trace of a
    // validator. The three keys of the return stay through a later validation, since changerStatut
    // does not touch them, and the next return overwrites them.
    ledger.update(bulletins().doc(bulletin.id), docdb::Map{{K::statut, BulletinStatut::brouillon},
                                                           {K::validePar, docdb::FieldValue::deleteField()},
                                                           {K::dateValidation, docdb::FieldValue::deleteField()},
                                                           {K::motifRetourBrouillon, motif},
                                                           {K::retourBrouillonPar, user ? user->id : QString()},
                                                           {K::dateRetourBrouillon, docdb::FieldValue::serverTimestamp()}});
    const PrimeService primes(sources_);
    // Reverses what markPayeeForBulletin did at validation, in this same batch, so no bonus stays
    // paid on a payslip that is a draft again.
    auto unpaying = primes.unpayForBulletin(ledger, bulletin.id);
    co_await unpaying;
    auto committing = hrCommit(sources_.guard, std::move(ledger));
    co_await committing;
    co_return true;
}
