/*
 * Builds and writes employment contracts: the list query, the first contract, amendments, and the
 * switch between pending and active. Both ways of creating one pass through contractFields, which
 * ties the contract to its employee and keeps it inactive. createInitial queues into the caller's
 * batch, while createAvenant and activateWithSignedDocument fill a batch of their own and wait for
 * its commit. deactivateSignedDocument undoes an activation for that one contract alone.
 */
#include "hr/contrat_employer_service.h"

#include "hr/hr_commit.h"
#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "hr/contrat_employer.h"
#include "hr/contrat_employer_keys.h"
#include "hr/employer.h"
#include "hr/employer_keys.h"
#include "hr/hr_rights.h"

namespace ContratK = ContratEmployerKeys;

namespace {

// Throws InvalidArgument for an empty id or one with a slash, before any reference is built from
// it.
docdb::DocumentReference contratRef(const docdb::Database& db, const QString& collection, const QString& id) {
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::InvalidArgument), records::ErrorKeys::invalidField,
                            QStringLiteral("a document id of %1: \"%2\"").arg(collection, id));
    return db.collection(collection).doc(id);
}


}  // namespace

docdb::Query ContratEmployerService::paginate(const QString& entrepriseId, const std::optional<QString>& employerId) const {
    docdb::Query q = s_.db.collection(ContratK::collection).where(ContratK::entrepriseId, docdb::Filter::Op::Eq, entrepriseId);
    // An empty employee id is treated like none, which lists the whole enterprise.
    if (employerId && !employerId->isEmpty()) q = q.where(ContratK::employerId, docdb::Filter::Op::Eq, *employerId);
    return q.orderBy(ContratK::dateEffet, true);
}

// Values set here override what data carries under the same keys, so a caller cannot create a
// contract that is already active or tied to another employee.
docdb::Map ContratEmployerService::contractFields(docdb::Map data, const Employer& employee) const {
    const std::optional<QString> entrepriseId = employee.entrepriseId();
    data.insert(ContratK::employerId, employee.id);
    data.insert(ContratK::entrepriseId, records::nullable(entrepriseId));
    data.insert(ContratK::employer, docdb::Map{{ContratK::employerCopyId, employee.id},
                                               {ContratK::employerCopyNom, employee.nom},
                                               {ContratK::employerCopyPhoto, records::nullable(employee.photo)}});
    data.insert(ContratK::actif, false);
    if (!data.has(ContratK::dateEffet)) data.insert(ContratK::dateEffet, docdb::Value(s_.clock.now()));
    const docdb::Value effet = data.value(ContratK::dateEffet);
    if (!effet.isTimestamp()) throw records::RecordError(records::ErrorKeys::invalidField, ContratK::dateEffet);
    const docdb::Value type = data.value(ContratK::typeContrat);
    // The duration goes through wholeOrNone, as in fromJson, so that 6.5 months counts as 6 both
    // here and when the contract is read back.
    const std::optional<QDateTime> end = ContratEmployer::computeDateFinPrevue(
        effet.toDateTime().toLocalTime(), ContratEmployer::wholeOrNone(data.find(ContratK::dureeMois)),
        type.isString() ? std::optional<QString>(type.toString()) : std::nullopt);
    // Without a computed end neither key is touched, so a planned end already in data stays.
    if (end) {
        data.insert(ContratK::dateFinPrevue, docdb::Value(*end));
        data.insert(ContratK::dateFin, docdb::Value(*end));
    }
    data.insert(ContratK::createdAt, docdb::FieldValue::serverTimestamp());
    // What the contracts page cannot read is not stored.
    (void)ContratEmployer::fromJson(QString(), data);
    return data;
}

// Commits nothing: the contract exists once the caller commits the batch, together with the
// employee. The reference is made beforehand, so it can be returned at once.
docdb::DocumentReference ContratEmployerService::createInitial(docdb::WriteBatch& batch, const Employer& employee) const {
    docdb::Map data{
        {ContratK::dateEffet, docdb::Value(employee.dateEngagement.value_or(s_.clock.now()))},
        {ContratK::typeContrat, employee.typeContrat.value_or(ContratK::typeCdd)},
        {ContratK::salaireBase, employee.salaireBase},
        {ContratK::poste, records::nullable(employee.poste)},
        {ContratK::tempsTravail, records::nullable(employee.tempsTravail)},
        {ContratK::dureeMois, employee.dureeContrat},
        {ContratK::motif, docdb::Value()},
    };
    const docdb::DocumentReference ref = s_.db.collection(ContratK::collection).doc();
    batch.set(ref, contractFields(std::move(data), employee));
    return ref;
}

QCoro::Task<docdb::DocumentReference> ContratEmployerService::createAvenant(docdb::Map data, Employer employee, bool apply) const {
    HrRights::require(s_.session, UserAction::gererContratsEmployes);
    // A bad employee id throws here, before anything is queued, even when apply is false and the
    // reference goes unused.
    const docdb::DocumentReference employeeRef = contratRef(s_.db, EmployerKeys::collection, employee.id);
    // Kept because data is moved into contractFields below; the employee's file is to receive the
    // terms the caller named, not the fields added there.
    const docdb::Map terms = data;
    const docdb::DocumentReference ref = s_.db.collection(ContratK::collection).doc();
    docdb::WriteBatch batch = s_.db.batch();
    batch.set(ref, contractFields(std::move(data), employee));
    if (apply) {
        // Only the terms the amendment names: the name and its search terms stay.
        static const std::vector<std::pair<QString, QString>> toEmployee{
            {ContratK::salaireBase, EmployerKeys::salaireBase}, {ContratK::poste, EmployerKeys::poste},
            {ContratK::typeContrat, EmployerKeys::typeContrat}, {ContratK::dureeMois, EmployerKeys::dureeContrat},
            {ContratK::tempsTravail, EmployerKeys::tempsTravail}};
        docdb::Map changes;
        for (const auto& [from, to] : toEmployee) {
            if (!terms.has(from)) continue;
            // The file keeps whole amounts: a real is truncated as the contract reads it, and a
            // salary or duration that is no number would leave the file unreadable.
            const bool whole = from == ContratK::salaireBase || from == ContratK::dureeMois;
            const std::optional<qint64> n = whole ? ContratEmployer::wholeOrNone(terms.find(from)) : std::nullopt;
            // A salary of 1500.75 reaches the file as 1500; one given as the text "1500" is
            // skipped and the file keeps its own.
            if (whole && !n) continue;
            changes.insert(to, whole ? docdb::Value(*n) : terms.value(from));
        }
        // With no usable term the file is left alone, its update time included.
        if (!changes.isEmpty()) {
            changes.insert(EmployerKeys::updatedAt, docdb::FieldValue::serverTimestamp());
            batch.update(employeeRef, changes);
        }
    }
    auto commit = hrCommit(s_.guard, std::move(batch), QStringLiteral("hr: contract amendment"));
    co_await commit;
    co_return ref;
}

// The strings are taken by value because they are used after the read is awaited, when the
// caller's own may be gone.
QCoro::Task<void> ContratEmployerService::activateWithSignedDocument(QString contratId, QString documentUrl,
                                                                     QString employerId) const {
    HrRights::require(s_.session, UserAction::gererContratsEmployes);
    const docdb::DocumentReference ref = contratRef(s_.db, ContratK::collection, contratId);
    auto read = getQueryOfflineSafe(s_.guard, s_.db.collection(ContratK::collection)
                                                  .where(ContratK::employerId, docdb::Filter::Op::Eq, employerId)
                                                  .where(ContratK::actif, docdb::Filter::Op::Eq, true));
    const docdb::QuerySnapshot active = co_await read;
    docdb::WriteBatch batch = s_.db.batch();
    // The contract itself may already be active when its copy is replaced; it is passed over here
    // and gets its single update below.
    for (const docdb::DocumentSnapshot& d : active.docs())
        if (d.id() != contratId) batch.update(s_.db.collection(ContratK::collection).doc(d.id()), docdb::Map{{ContratK::actif, false}});
    batch.update(ref, docdb::Map{{ContratK::documentUrl, documentUrl},
                                 {ContratK::actif, true},
                                 {ContratK::signedAt, docdb::FieldValue::serverTimestamp()}});
    auto commit = hrCommit(s_.guard, std::move(batch), QStringLiteral("hr: contract activation"));
    co_await commit;
}

// Not a coroutine: a missing right or a bad id throws to the caller at once, but the outcome of
// the update is not handed back. The address and signing date are removed as keys, not set to
// null.
void ContratEmployerService::deactivateSignedDocument(const QString& contratId) const {
    HrRights::require(s_.session, UserAction::gererContratsEmployes);
    guardedUpdate(s_.guard, contratRef(s_.db, ContratK::collection, contratId),
                  docdb::Map{{ContratK::documentUrl, docdb::FieldValue::deleteField()},
                             {ContratK::actif, false},
                             {ContratK::signedAt, docdb::FieldValue::deleteField()}});
}
