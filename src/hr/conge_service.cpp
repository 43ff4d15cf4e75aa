/*
 * Writes leave requests and builds the queries that read them. Each public write first requires
 * its right and throws without it; create then checks the whole record and goes through
 * guardedAdd, while update and the two decisions meet in write, which stamps the time and goes
 * through guardedUpdate. The status of the request passed in is not looked at here:
 * CongesPageState filters on it before calling.
 */
#include "hr/conge_service.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "hr/conge_keys.h"
#include "hr/hr_fields.h"
#include "hr/hr_rights.h"
#include "session/session_user_source.h"

namespace CongeFields = CongeKeys;

CongeService::CongeService(HrSources sources) : sources_(std::move(sources)) {}

bool CongeService::canManage() const { return HrRights::may(sources_.session, UserAction::gererConges); }

bool CongeService::canDecide() const { return HrRights::may(sources_.session, UserAction::validerConges); }

docdb::CollectionReference CongeService::conges() const { return sources_.db.collection(CongeFields::collection); }

// The employee's copy, id and company replace whatever the caller put under those keys, so the
// three agree with one another.
docdb::DocumentReference CongeService::create(docdb::Map data, const EmployerCopy& employer) const {
    HrRights::require(sources_.session, UserAction::gererConges);
    data.insert(CongeFields::employer, employer.embedded());
    data.insert(CongeFields::employerId, employer.id);
    data.insert(CongeFields::entrepriseId, records::nullable(employer.entrepriseId()));
    // Absent and null are treated alike; a status supplied by the caller is kept.
    if (data.value(CongeFields::statut).isNull()) data.insert(CongeFields::statut, StatutConges::key(StatutConge::enAttente));
    if (data.value(CongeFields::dateDemande).isNull()) data.insert(CongeFields::dateDemande, docdb::FieldValue::serverTimestamp());
    data.insert(CongeFields::createdAt, docdb::FieldValue::serverTimestamp());
    // Checked as it will be read, the server's time standing for the request's own.
    docdb::Map readable = data;
    // A server-time marker is not yet a timestamp, so the copy carries null in its place for the
    // trial read. The map that is sent keeps the marker.
    if (readable.value(CongeFields::dateDemande).isTransform()) readable.insert(CongeFields::dateDemande, docdb::Value());
    const Conge checked = Conge::fromJson(QString(), readable);
    HrFields::requireEndNotBeforeStart(checked.dateDebut, checked.dateFin);
    return guardedAdd(sources_.guard, conges(), data);
}

void CongeService::write(const Conge& conge, docdb::Map data) const {
    data.insert(CongeFields::updatedAt, docdb::FieldValue::serverTimestamp());
    guardedUpdate(sources_.guard, conges().doc(conge.id), data);
}

void CongeService::update(const Conge& conge, docdb::Map data) const {
    HrRights::require(sources_.session, UserAction::gererConges);
    // A single new date is compared with the other one held by the given conge: with a kept leave
    // of 3 to 7 March, an update carrying only an end of 1 March is compared as 3 against 1 and
    // refused. Without either date the check is skipped.
    if (data.contains(CongeFields::dateDebut) || data.contains(CongeFields::dateFin)) {
        const QDateTime debut = data.contains(CongeFields::dateDebut) ? HrFields::requiredTimestamp(data, CongeFields::dateDebut) : conge.dateDebut;
        const QDateTime fin = data.contains(CongeFields::dateFin) ? HrFields::requiredTimestamp(data, CongeFields::dateFin) : conge.dateFin;
        HrFields::requireEndNotBeforeStart(debut, fin);
    }
    write(conge, std::move(data));
}

void CongeService::decide(const Conge& conge, StatutConge statut, const std::optional<QString>& commentaire) const {
    HrRights::require(sources_.session, UserAction::validerConges);
    const auto user = sources_.session.user();
    // With no user in the session the author is stored as empty text.
    docdb::Map data{{CongeFields::statut, StatutConges::key(statut)},
                    {CongeFields::validePar, user ? user->id : QString()},
                    {CongeFields::dateDecision, docdb::FieldValue::serverTimestamp()}};
    // An empty but present comment would overwrite the stored one; CongesPageState::commentOf
    // turns empty text into none to avoid that.
    if (commentaire) data.insert(CongeFields::commentaire, *commentaire);
    write(conge, std::move(data));
}

void CongeService::approuver(const Conge& conge, const std::optional<QString>& commentaire) const {
    decide(conge, StatutConge::approuve, commentaire);
}

void CongeService::refuser(const Conge& conge, const std::optional<QString>& commentaire) const {
    decide(conge, StatutConge::refuse, commentaire);
}

docdb::Query CongeService::paginate(const QString& entrepriseId, std::optional<StatutConge> statut,
                                    std::optional<TypeConge> type) const {
    // Each filter narrows the query built so far, and an unset one adds no condition: with neither
    // set, all the company's requests match.
    docdb::Query q = conges().whereEqualTo(CongeFields::entrepriseId, entrepriseId);
    if (statut) q = q.whereEqualTo(CongeFields::statut, StatutConges::key(*statut));
    if (type) q = q.whereEqualTo(CongeFields::type, TypeConges::key(*type));
    return q.orderBy(CongeFields::dateDebut, true);
}

// The company id is taken by value so that it lives in the coroutine's frame across the wait. The
// service itself is used only before the wait.
QCoro::Task<qint64> CongeService::countEnAttente(QString entrepriseId) const {
    auto counting = conges()
                        .whereEqualTo(CongeFields::entrepriseId, entrepriseId)
                        .whereEqualTo(CongeFields::statut, StatutConges::key(StatutConge::enAttente))
                        .count();
    const docdb::AggregateSnapshot counted = co_await counting;
    co_return counted.count();
}
