/*
 * Writes absences and builds the queries that list them. A write checks the user's right first,
 * then the dates when it carries any, and only then reaches the database. Creation also derives
 * the employee's and company's ids from the embedded copy, as the queries filter on those
 * top-level fields and not on the copy.
 */
#include "hr/absence_service.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "hr/absence_keys.h"
#include "hr/hr_fields.h"
#include "hr/hr_rights.h"
#include "session/session_user_source.h"

namespace AbsenceFields = AbsenceKeys;

namespace {

// The company as the caller's copy holds it: its own company's id, else its shop's, unchanged.
docdb::Value absenceEntrepriseOf(const docdb::Map& employer) {
    // The first path holding a value that is not null wins, so the employee's own company comes
    // before the shop's. With neither, null is stored, and no query for a given company id finds
    // the absence.
    for (const char* path : {"entreprise.id", "boutique.entreprise.id"})
        if (const docdb::Value* v = employer.findPath(QString::fromLatin1(path)); v && !v->isNull()) return *v;
    return docdb::Value();
}

}  // namespace

AbsenceService::AbsenceService(HrSources sources) : sources_(std::move(sources)) {}

bool AbsenceService::canManage() const { return HrRights::may(sources_.session, UserAction::gererAbsences); }

bool AbsenceService::canDecide() const { return HrRights::may(sources_.session, UserAction::validerAbsences); }

docdb::CollectionReference AbsenceService::absences() const { return sources_.db.collection(AbsenceFields::collection); }

// An empty id leaves the choice of one to guardedAdd.
docdb::DocumentReference AbsenceService::create(docdb::Map data) const { return create(std::move(data), QString()); }

// Only a reference is made and its id taken; nothing is written.
QString AbsenceService::newId() const { return absences().doc().id(); }

docdb::DocumentReference AbsenceService::create(docdb::Map data, const QString& id) const {
    HrRights::require(sources_.session, UserAction::gererAbsences);
    const docdb::Value employer = data.value(AbsenceFields::employer);
    if (employer.isMap()) {
        // Replaces any ids the caller put in the data, so they agree with the copy at creation.
        // update() does not derive them again.
        data.insert(AbsenceFields::employerId, employer.toMap().value(AbsenceFields::employerCopyId));
        data.insert(AbsenceFields::entrepriseId, absenceEntrepriseOf(employer.toMap()));
    }
    data.insert(AbsenceFields::createdAt, docdb::FieldValue::serverTimestamp());
    data.insert(AbsenceFields::status, records::textOr(data, AbsenceFields::status, AbsenceStatus::enAttente));
    // Refused here rather than stored as a document no list can read.
    const Absence checked = Absence::fromJson(QString(), data);
    HrFields::requireEndNotBeforeStart(checked.dateDebut, checked.dateFin);
    if (id.isEmpty()) return guardedAdd(sources_.guard, absences(), data);
    const docdb::DocumentReference ref = absences().doc(id);
    guardedSet(sources_.guard, ref, data);
    return ref;
}

// Both arguments are held by value to outlive the suspension. An exception thrown in here, before
// the write or by it, is raised when the task is awaited.
QCoro::Task<void> AbsenceService::update(Absence absence, docdb::Map data) const {
    HrRights::require(sources_.session, UserAction::gererAbsences);
    if (data.contains(AbsenceFields::dateDebut) || data.contains(AbsenceFields::dateFin)) {
        // A day not given is taken from the absence passed in: moving only the end to 5 March
        // fails when its start is 10 March. The comparison trusts that absence to be current, as
        // the database is not read again.
        const QDateTime debut = data.contains(AbsenceFields::dateDebut) ? HrFields::requiredTimestamp(data, AbsenceFields::dateDebut) : absence.dateDebut;
        const QDateTime fin = data.contains(AbsenceFields::dateFin) ? HrFields::requiredTimestamp(data, AbsenceFields::dateFin) : absence.dateFin;
        HrFields::requireEndNotBeforeStart(debut, fin);
    }
    auto writing = absences().doc(absence.id).update(data);
    co_await writing;
}

QCoro::Task<void> AbsenceService::decide(Absence absence, QString status) const {
    HrRights::require(sources_.session, UserAction::validerAbsences);
    const auto user = sources_.session.user();
    // Status, author and time go in one update, so a decision is never stored without its author
    // field; that field is empty when the session has no user. The earlier status is not looked at
    // here.
    auto writing = absences().doc(absence.id).update(docdb::Map{{AbsenceFields::status, status},
                                                                {AbsenceFields::validePar, user ? user->id : QString()},
                                                                {AbsenceFields::dateDecision, docdb::FieldValue::serverTimestamp()}});
    co_await writing;
}

QCoro::Task<void> AbsenceService::approuver(Absence absence) const {
    auto deciding = decide(std::move(absence), AbsenceStatus::approuve);
    co_await deciding;
}

QCoro::Task<void> AbsenceService::refuser(Absence absence) const {
    auto deciding = decide(std::move(absence), AbsenceStatus::refuse);
    co_await deciding;
}

docdb::Query AbsenceService::paginate(const QString& employerId) const {
    return absences().whereEqualTo(AbsenceFields::employerId, employerId).orderBy(AbsenceFields::dateDebut, true);
}

docdb::Query AbsenceService::paginateByEntreprise(const QString& entrepriseId, const std::optional<QString>& status,
                                                  std::optional<TypeAbsence> type) const {
    docdb::Query q = absences().whereEqualTo(AbsenceFields::entrepriseId, entrepriseId);
    // A filter left out adds no condition, so without a status the refused and approved absences
    // are listed too.
    if (status) q = q.whereEqualTo(AbsenceFields::status, *status);
    if (type) q = q.whereEqualTo(AbsenceFields::type, TypeAbsences::key(*type));
    return q.orderBy(AbsenceFields::dateDebut, true);
}

QCoro::Task<qint64> AbsenceService::countEnAttente(QString entrepriseId) const {
    // Awaits a count and not the documents themselves.
    auto counting = absences().whereEqualTo(AbsenceFields::entrepriseId, entrepriseId).whereEqualTo(AbsenceFields::status, AbsenceStatus::enAttente).count();
    const docdb::AggregateSnapshot counted = co_await counting;
    co_return counted.count();
}
