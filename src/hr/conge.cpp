#include "hr/conge.h"

#include "foundation/record_fields.h"
#include "hr/conge_keys.h"
#include "hr/employer_copy.h"
#include "hr/hr_fields.h"

namespace CK = CongeKeys;

namespace {

docdb::Value congeTime(const std::optional<QDateTime>& t) { return t ? docdb::Value(*t) : docdb::Value(); }

}  // namespace

namespace TypeConges {

const std::vector<TypeConge>& all() {
    static const std::vector<TypeConge> kinds{TypeConge::paye,          TypeConge::sansSolde, TypeConge::maternite, TypeConge::paternite,
                                              TypeConge::maladieLongue, TypeConge::formation, TypeConge::autre};
    return kinds;
}

QString key(TypeConge type) {
    switch (type) {
    case TypeConge::paye: return QStringLiteral("paye");
    case TypeConge::sansSolde: return QStringLiteral("sansSolde");
    case TypeConge::maternite: return QStringLiteral("maternite");
    case TypeConge::paternite: return QStringLiteral("paternite");
    case TypeConge::maladieLongue: return QStringLiteral("maladieLongue");
    case TypeConge::formation: return QStringLiteral("formation");
    case TypeConge::autre: break;
    }
    return QStringLiteral("autre");
}

QString labelKey(TypeConge type) { return QStringLiteral("conge_type_") + key(type); }

TypeConge fromKey(const std::optional<QString>& text) {
    if (text)
        for (TypeConge t : all())
            if (key(t) == *text) return t;
    return TypeConge::paye;
}

}  // namespace TypeConges

namespace StatutConges {

const std::vector<StatutConge>& all() {
    static const std::vector<StatutConge> statuses{StatutConge::enAttente, StatutConge::approuve, StatutConge::refuse, StatutConge::annule};
    return statuses;
}

QString key(StatutConge statut) {
    switch (statut) {
    case StatutConge::enAttente: return QStringLiteral("enAttente");
    case StatutConge::approuve: return QStringLiteral("approuve");
    case StatutConge::refuse: return QStringLiteral("refuse");
    case StatutConge::annule: break;
    }
    return QStringLiteral("annule");
}

QString labelKey(StatutConge statut) { return QStringLiteral("conge_status_") + key(statut); }

StatutConge fromKey(const std::optional<QString>& text) {
    if (text)
        for (StatutConge s : all())
            if (key(s) == *text) return s;
    return StatutConge::enAttente;
}

}  // namespace StatutConges

Conge Conge::fromJson(const QString& id, const docdb::Map& map) {
    const std::optional<docdb::Map> employer = records::optionalMap(map, CK::employer);
    if (!employer) throw records::RecordError(records::ErrorKeys::missingField, CK::employer);
    Conge c;
    c.id = id;
    c.employer = *employer;
    c.employerId = records::textForm(employer->value(CK::employerCopyId)).value_or(QString());
    c.entrepriseId = records::optionalText(map, CK::entrepriseId)
                         .value_or(EmployerCopy::entrepriseIdOf(*employer).value_or(QString()));
    c.dateDebut = HrFields::requiredTimestamp(map, CK::dateDebut);
    c.dateFin = HrFields::requiredTimestamp(map, CK::dateFin);
    c.type = TypeConges::fromKey(records::optionalText(map, CK::type));
    c.statut = StatutConges::fromKey(records::optionalText(map, CK::statut));
    c.dateDemande = HrFields::optionalTimestamp(map, CK::dateDemande);
    c.motif = records::optionalText(map, CK::motif);
    c.commentaire = records::optionalText(map, CK::commentaire);
    c.justificatifUrl = records::optionalText(map, CK::justificatifUrl);
    c.validePar = records::optionalText(map, CK::validePar);
    c.dateDecision = HrFields::optionalTimestamp(map, CK::dateDecision);
    if (map.contains(CK::nbJoursOuvres) && !map.value(CK::nbJoursOuvres).isNull())
        c.nbJoursOuvres = records::intOr(map, CK::nbJoursOuvres, 0);
    return c;
}

docdb::Map Conge::toJson() const {
    docdb::Map copy = employer;
    copy.insert(CK::employerCopyId, employerId);
    return docdb::Map{
        {CK::employer, copy},
        {CK::employerId, employerId},
        {CK::entrepriseId, entrepriseId},
        {CK::dateDebut, docdb::Value(dateDebut)},
        {CK::dateFin, docdb::Value(dateFin)},
        {CK::type, TypeConges::key(type)},
        {CK::statut, StatutConges::key(statut)},
        {CK::dateDemande, congeTime(dateDemande)},
        {CK::motif, records::nullable(motif)},
        {CK::commentaire, records::nullable(commentaire)},
        {CK::justificatifUrl, records::nullable(justificatifUrl)},
        {CK::validePar, records::nullable(validePar)},
        {CK::dateDecision, congeTime(dateDecision)},
        {CK::nbJoursOuvres, nbJoursOuvres ? docdb::Value(*nbJoursOuvres) : docdb::Value()},
    };
}

qint64 Conge::nbJoursCalendaires() const { return HrFields::daysIncluded(dateDebut, dateFin); }

qint64 Conge::joursOuvres(const QDateTime& debut, const QDateTime& fin) {
    qint64 count = 0;
    const QDate last = fin.toLocalTime().date();
    for (QDate day = debut.toLocalTime().date(); day <= last; day = day.addDays(1))
        if (day.dayOfWeek() <= 5) ++count;
    return count;
}
