#include "hr/conge_service.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "hr/conge_keys.h"
#include "hr/hr_fields.h"
#include "hr/hr_rights.h"
#include "session/session_user_source.h"

namespace CK = CongeKeys;

CongeService::CongeService(HrSources sources) : sources_(std::move(sources)) {}

bool CongeService::canManage() const { return HrRights::may(sources_.session, UserAction::gererConges); }

bool CongeService::canDecide() const { return HrRights::may(sources_.session, UserAction::validerConges); }

docdb::CollectionReference CongeService::conges() const { return sources_.db.collection(CK::collection); }

docdb::DocumentReference CongeService::create(docdb::Map data, const EmployerCopy& employer) const {
    HrRights::require(sources_.session, UserAction::gererConges);
    data.insert(CK::employer, employer.embedded());
    data.insert(CK::employerId, employer.id);
    data.insert(CK::entrepriseId, records::nullable(employer.entrepriseId()));
    if (data.value(CK::statut).isNull()) data.insert(CK::statut, StatutConges::key(StatutConge::enAttente));
    if (data.value(CK::dateDemande).isNull()) data.insert(CK::dateDemande, docdb::FieldValue::serverTimestamp());
    data.insert(CK::createdAt, docdb::FieldValue::serverTimestamp());
    // Checked as it will be read, the server's time standing for the request's own.
    docdb::Map readable = data;
    if (readable.value(CK::dateDemande).isTransform()) readable.insert(CK::dateDemande, docdb::Value());
    const Conge checked = Conge::fromJson(QString(), readable);
    HrFields::requireEndNotBeforeStart(checked.dateDebut, checked.dateFin);
    return guardedAdd(sources_.guard, conges(), data);
}

void CongeService::write(const Conge& conge, docdb::Map data) const {
    data.insert(CK::updatedAt, docdb::FieldValue::serverTimestamp());
    guardedUpdate(sources_.guard, conges().doc(conge.id), data);
}

void CongeService::update(const Conge& conge, docdb::Map data) const {
    HrRights::require(sources_.session, UserAction::gererConges);
    if (data.contains(CK::dateDebut) || data.contains(CK::dateFin)) {
        const QDateTime debut = data.contains(CK::dateDebut) ? HrFields::requiredTimestamp(data, CK::dateDebut) : conge.dateDebut;
        const QDateTime fin = data.contains(CK::dateFin) ? HrFields::requiredTimestamp(data, CK::dateFin) : conge.dateFin;
        HrFields::requireEndNotBeforeStart(debut, fin);
    }
    write(conge, std::move(data));
}

void CongeService::decide(const Conge& conge, StatutConge statut, const std::optional<QString>& commentaire) const {
    HrRights::require(sources_.session, UserAction::validerConges);
    const auto user = sources_.session.user();
    docdb::Map data{{CK::statut, StatutConges::key(statut)},
                    {CK::validePar, user ? user->id : QString()},
                    {CK::dateDecision, docdb::FieldValue::serverTimestamp()}};
    if (commentaire) data.insert(CK::commentaire, *commentaire);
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
    docdb::Query q = conges().whereEqualTo(CK::entrepriseId, entrepriseId);
    if (statut) q = q.whereEqualTo(CK::statut, StatutConges::key(*statut));
    if (type) q = q.whereEqualTo(CK::type, TypeConges::key(*type));
    return q.orderBy(CK::dateDebut, true);
}

QCoro::Task<qint64> CongeService::countEnAttente(QString entrepriseId) const {
    auto counting = conges()
                        .whereEqualTo(CK::entrepriseId, entrepriseId)
                        .whereEqualTo(CK::statut, StatutConges::key(StatutConge::enAttente))
                        .count();
    const docdb::AggregateSnapshot counted = co_await counting;
    co_return counted.count();
}
