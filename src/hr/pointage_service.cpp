/*
 * Records work time as entries found by employee and day. Clocking in and out are coroutines that
 * look up the entry, write server times to it and read the result back; managers add, change and
 * validate entries with plain guarded writes. A self-made entry starts unvalidated and a manual
 * one validated, and totalHeures counts only validated ones. The coroutines use the service's
 * members after waiting, so the service must outlive their tasks.
 */
#include "hr/pointage_service.h"

#include "errors/error.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "hr/hr_days.h"
#include "hr/hr_rights.h"
#include "hr/pointage_keys.h"
#include "session/session_user_source.h"

namespace PointageFields = PointageKeys;

namespace {

QString pointageUserId(const SessionUserSource& session) {
    const auto user = session.user();
    // Without a signed-in user the id is empty text, which clockIn stores as it is.
    return user ? user->id : QString();
}

}  // namespace

PointageService::PointageService(HrSources sources) : sources_(std::move(sources)) {}

bool PointageService::canManage() const { return HrRights::may(sources_.session, UserAction::gererPointages); }

bool PointageService::canClock() const { return HrRights::may(sources_.session, UserAction::pointerSelf); }

docdb::CollectionReference PointageService::pointages() const { return sources_.db.collection(PointageFields::collection); }

// date_only is matched by equality, so day must be the day value from HrDays, not a moment within
// that day.
docdb::Query PointageService::dayQuery(const QString& employerId, const QDateTime& day) const {
    return pointages().whereEqualTo(PointageFields::employerId, employerId).whereEqualTo(PointageFields::dateOnly, day);
}

// The shared server holds a self clock-in to the user's own file; refused here first, before
// the write goes out to be refused there.
void PointageService::requireOwn(const EmployerCopy& employee) const {
    // Whoever manages time entries passes for another's file too, though clockIn and clockOut have
    // already asked for pointerSelf by then.
    if (canManage()) return;
    const auto user = sources_.session.user();
    // An account with no employee link is refused. The empty test keeps an empty link from
    // matching an employee whose id is empty as well.
    if (user && user->employerId && !user->employerId->isEmpty() && *user->employerId == employee.id) return;
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::PermissionDenied), QString::fromLatin1(HrRights::refusedKey),
                        QStringLiteral("a self clock-in is for one's own employee file"));
}

// The clock writes send server timestamps, whose value the caller does not know, so the finished
// entry has to be read from the document. The reference is taken by value to live as long as the
// coroutine.
QCoro::Task<Pointage> PointageService::readBack(docdb::DocumentReference ref) const {
    auto reading = getDocOfflineSafe(sources_.guard, ref);
    const docdb::DocumentSnapshot snap = co_await reading;
    // A missing document is an error here, since the callers have just written or found it and
    // have no entry to answer without it.
    if (!snap.exists())
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::NotFound), dorvik::kUnknownErrorKey,
                            QStringLiteral("the time entry %1 cannot be read back").arg(ref.path()));
    co_return Pointage::fromJson(snap.id(), snap.data());
}

QCoro::Task<std::optional<Pointage>> PointageService::today(EmployerCopy employee) const {
    // Only the first document is used, so the query asks for one; an empty result is a normal
    // answer, not an error.
    auto reading = getQueryOfflineSafe(sources_.guard, dayQuery(employee.id, HrDays::today(sources_.clock)).limit(1));
    const docdb::QuerySnapshot found = co_await reading;
    if (found.docs().empty()) co_return std::nullopt;
    const docdb::DocumentSnapshot& d = found.docs().front();
    co_return Pointage::fromJson(d.id(), d.data());
}

QCoro::Task<std::optional<Pointage>> PointageService::entryToClose(EmployerCopy employee) const {
    auto todays = today(employee);
    std::optional<Pointage> entry = co_await todays;
    // Today's entry is answered whether open or not; yesterday is looked at only when today has
    // none.
    if (entry) co_return entry;
    const QDateTime yesterday = HrDays::daysFrom(HrDays::today(sources_.clock), -1);
    auto reading = getQueryOfflineSafe(sources_.guard, dayQuery(employee.id, yesterday));
    const docdb::QuerySnapshot found = co_await reading;
    // Covers a shift that runs past midnight: in at 22:00 on the 4th, out at 06:00 on the 5th. The
    // 5th has no entry, so the open one of the 4th is answered. The query has no limit because an
    // open entry may come after closed ones.
    for (const docdb::DocumentSnapshot& d : found.docs()) {
        Pointage p = Pointage::fromJson(d.id(), d.data());
        if (p.isOpen()) co_return p;
    }
    co_return std::nullopt;
}

QCoro::Task<Pointage> PointageService::clockIn(EmployerCopy employee) const {
    HrRights::require(sources_.session, UserAction::pointerSelf);
    requireOwn(employee);
    // Taken once, before the wait, so that the lookup and a new entry agree on the day even if
    // midnight passes in between.
    const QDateTime day = HrDays::today(sources_.clock);
    auto reading = getQueryOfflineSafe(sources_.guard, dayQuery(employee.id, day).limit(1));
    const docdb::QuerySnapshot found = co_await reading;
    const QString uid = pointageUserId(sources_.session);
    // Both branches below replace this reference, so the read at the end gets the entry found or
    // the one added.
    docdb::DocumentReference ref = pointages().doc();
    if (!found.docs().empty()) {
        const docdb::DocumentSnapshot& d = found.docs().front();
        // Clocking in again reuses the day's entry instead of adding a second: in at 08:00 and
        // again at 13:00 leaves 08:00 standing, and the caller gets that entry back.
        ref = pointages().doc(d.id());
        // An entry time already there stands, and its exit is not cleared.
        if (d.data().value(PointageFields::entree).isNull())
            guardedUpdate(sources_.guard, ref,
                          docdb::Map{{PointageFields::entree, docdb::FieldValue::serverTimestamp()},
                                     {PointageFields::source, SourcePointages::key(SourcePointage::self)},
                                     {PointageFields::compteUtilisateurId, uid}});
    } else {
        // The exit is stored as an explicit null and the entry is not validated, so it stays out
        // of totalHeures until valider is called. The day comes from the service's clock, the
        // entry time from the server.
        ref = guardedAdd(sources_.guard, pointages(),
                         docdb::Map{{PointageFields::employerId, employee.id},
                                    {PointageFields::entrepriseId, records::nullable(employee.entrepriseId())},
                                    {PointageFields::dateOnly, docdb::Value(day)},
                                    {PointageFields::source, SourcePointages::key(SourcePointage::self)},
                                    {PointageFields::employer, employee.shortCopy()},
                                    {PointageFields::entree, docdb::FieldValue::serverTimestamp()},
                                    {PointageFields::sortie, docdb::Value()},
                                    {PointageFields::pauseMinutes, 0},
                                    {PointageFields::boutiqueId, records::nullable(employee.boutiqueId())},
                                    {PointageFields::valide, false},
                                    {PointageFields::compteUtilisateurId, uid},
                                    {PointageFields::createdAt, docdb::FieldValue::serverTimestamp()}});
    }
    auto back = readBack(ref);
    co_return co_await back;
}

QCoro::Task<std::optional<Pointage>> PointageService::clockOut(EmployerCopy employee) const {
    HrRights::require(sources_.session, UserAction::pointerSelf);
    requireOwn(employee);
    auto finding = entryToClose(employee);
    const std::optional<Pointage> entry = co_await finding;
    // Nothing to close is an ordinary answer: no write goes out and the caller gets none.
    if (!entry) co_return std::nullopt;
    const docdb::DocumentReference ref = pointages().doc(entry->id);
    // Only the exit is written, so a night shift closed in the morning keeps the day it began on.
    guardedUpdate(sources_.guard, ref, docdb::Map{{PointageFields::sortie, docdb::FieldValue::serverTimestamp()}});
    auto back = readBack(ref);
    const Pointage closed = co_await back;
    co_return closed;
}

docdb::DocumentReference PointageService::addManual(const EmployerCopy& employee, const PointageManuel& entry) const {
    HrRights::require(sources_.session, UserAction::gererPointages);
    // Both checks come before the write, and each error names its field. A pause of 0 passes, -1
    // does not.
    if (entry.pauseMinutes < 0) throw records::RecordError(records::ErrorKeys::invalidField, PointageFields::pauseMinutes);
    if (!entry.entree.isValid()) throw records::RecordError(records::ErrorKeys::missingField, PointageFields::entree);
    // The day is built from noon because midnight does not exist on a date when a zone moves its
    // clocks forward at that hour; dayStart then brings it to the day value. An absent exit is
    // stored as null, and the entry counts in totalHeures at once because it is written as
    // validated.
    return guardedAdd(sources_.guard, pointages(),
                      docdb::Map{{PointageFields::employerId, employee.id},
                                 {PointageFields::entrepriseId, records::nullable(employee.entrepriseId())},
                                 {PointageFields::dateOnly, docdb::Value(HrDays::dayStart(QDateTime(entry.jour, QTime(12, 0))))},
                                 {PointageFields::source, SourcePointages::key(SourcePointage::manuel)},
                                 {PointageFields::employer, employee.shortCopy()},
                                 {PointageFields::entree, docdb::Value(entry.entree)},
                                 {PointageFields::sortie, entry.sortie ? docdb::Value(*entry.sortie) : docdb::Value()},
                                 {PointageFields::pauseMinutes, entry.pauseMinutes},
                                 {PointageFields::commentaire, entry.commentaire.trimmed()},
                                 {PointageFields::valide, true},
                                 {PointageFields::createdAt, docdb::FieldValue::serverTimestamp()}});
}

void PointageService::valider(const Pointage& pointage) const {
    HrRights::require(sources_.session, UserAction::gererPointages);
    // Sets the flag alone; from then on the filter in totalHeures lets the entry through.
    guardedUpdate(sources_.guard, pointages().doc(pointage.id), docdb::Map{{PointageFields::valide, true}});
}

void PointageService::update(const Pointage& pointage, const docdb::Map& data) const {
    HrRights::require(sources_.session, UserAction::gererPointages);
    // The map goes out as given, without the checks addManual makes, so the caller must use the
    // stored names and valid values.
    guardedUpdate(sources_.guard, pointages().doc(pointage.id), data);
}

docdb::Query PointageService::paginate(const QString& employerId, const QString& entrepriseId, const QDateTime& from,
                                       const QDateTime& to) const {
    docdb::Query q = pointages().whereEqualTo(PointageFields::entrepriseId, entrepriseId);
    // An empty employee id widens the list to the whole company.
    if (!employerId.isEmpty()) q = q.whereEqualTo(PointageFields::employerId, employerId);
    // Both ends are included and reduced to their day: from 3 March 15:00 to 5 March 09:00 covers
    // the 3rd, 4th and 5th.
    return q.whereGreaterThanOrEqualTo(PointageFields::dateOnly, HrDays::dayStart(from))
        .whereLessThanOrEqualTo(PointageFields::dateOnly, HrDays::dayStart(to))
        .orderBy(PointageFields::dateOnly, true);
}

QCoro::Task<HeuresPointees> PointageService::totalHeures(QString employerId, QDateTime from, QDateTime to, double seuil) const {
    HeuresPointees total;
    const QDateTime first = HrDays::dayStart(from);
    const QDateTime last = HrDays::dayStart(to);
    // A reversed period answers the empty total without a query. The same day at both ends passes
    // and covers that one day.
    if (last < first) co_return total;
    const docdb::Query q = pointages()
                               .whereEqualTo(PointageFields::employerId, employerId)
                               .whereGreaterThanOrEqualTo(PointageFields::dateOnly, first)
                               .whereLessThanOrEqualTo(PointageFields::dateOnly, last)
                               .whereEqualTo(PointageFields::valide, true);
    auto reading = getQueryOfflineSafe(sources_.guard, q);
    const docdb::QuerySnapshot found = co_await reading;
    // Each entry's minutes are handed to addTo one at a time with seuil, and the running total is
    // carried from entry to entry.
    for (const docdb::DocumentSnapshot& d : found.docs()) Pointage::addTo(total, Pointage::fromJson(d.id(), d.data()).dureeMinutes(), seuil);
    co_return total;
}
