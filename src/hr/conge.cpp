/*
 * Converts a leave request between its stored map and a Conge, and counts its days.
 * Conge::fromJson and Conge::toJson go through the key and fromKey functions of TypeConges and
 * StatutConges, so both enums are stored as text rather than as numbers. Reading is strict on the
 * employee and the two dates, which throw when absent, and lenient on kind and status, which fall
 * back to a default. The calendar count works on the object's own dates, while joursOuvres takes
 * its dates as arguments, so CongeFormState can count before a request exists.
 */
#include "hr/conge.h"

#include "foundation/record_fields.h"
#include "hr/conge_keys.h"
#include "hr/employer_copy.h"
#include "hr/hr_fields.h"

namespace CongeFields = CongeKeys;

namespace {

// An absent time becomes a null value, so its key is still written.
docdb::Value congeTime(const std::optional<QDateTime>& t) { return t ? docdb::Value(*t) : docdb::Value(); }

}  // namespace

namespace TypeConges {

// fromKey searches this list, so a kind left out of it would be written by key but read back as
// paye.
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
    // autre shares the final return; with no default case, a compiler's switch warnings can point
    // at a kind added to the enum but not here.
    case TypeConge::autre: break;
    }
    return QStringLiteral("autre");
}

QString labelKey(TypeConge type) { return QStringLiteral("conge_type_") + key(type); }

// The match is exact, case included: "formation" gives formation, while "Formation" falls through
// to paye.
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

// Text that matches nothing reads as pending, and pending is the one status
// CongesPageState::decide acts on.
StatutConge fromKey(const std::optional<QString>& text) {
    if (text)
        for (StatutConge s : all())
            if (key(s) == *text) return s;
    return StatutConge::enAttente;
}

}  // namespace StatutConges

Conge Conge::fromJson(const QString& id, const docdb::Map& map) {
    const std::optional<docdb::Map> employer = records::optionalMap(map, CongeFields::employer);
    if (!employer) throw records::RecordError(records::ErrorKeys::missingField, CongeFields::employer);
    Conge c;
    c.id = id;
    c.employer = *employer;
    // Taken from the embedded copy; the top-level "employer_id" that toJson also writes is not
    // read here.
    c.employerId = records::textForm(employer->value(CongeFields::employerCopyId)).value_or(QString());
    c.entrepriseId = records::optionalText(map, CongeFields::entrepriseId)
                         .value_or(EmployerCopy::entrepriseIdOf(*employer).value_or(QString()));
    c.dateDebut = HrFields::requiredTimestamp(map, CongeFields::dateDebut);
    c.dateFin = HrFields::requiredTimestamp(map, CongeFields::dateFin);
    c.type = TypeConges::fromKey(records::optionalText(map, CongeFields::type));
    c.statut = StatutConges::fromKey(records::optionalText(map, CongeFields::statut));
    c.dateDemande = HrFields::optionalTimestamp(map, CongeFields::dateDemande);
    c.motif = records::optionalText(map, CongeFields::motif);
    c.commentaire = records::optionalText(map, CongeFields::commentaire);
    c.justificatifUrl = records::optionalText(map, CongeFields::justificatifUrl);
    c.validePar = records::optionalText(map, CongeFields::validePar);
    c.dateDecision = HrFields::optionalTimestamp(map, CongeFields::dateDecision);
    // Absent and null both leave the count unset, which keeps an unknown count distinct from a
    // stored 0.
    if (map.contains(CongeFields::nbJoursOuvres) && !map.value(CongeFields::nbJoursOuvres).isNull())
        c.nbJoursOuvres = records::intOr(map, CongeFields::nbJoursOuvres, 0);
    return c;
}

docdb::Map Conge::toJson() const {
    // The id is put back into the copy because fromJson reads it from there. The request's own id
    // is not in the map: fromJson receives it separately.
    docdb::Map copy = employer;
    copy.insert(CongeFields::employerCopyId, employerId);
    return docdb::Map{
        {CongeFields::employer, copy},
        {CongeFields::employerId, employerId},
        {CongeFields::entrepriseId, entrepriseId},
        {CongeFields::dateDebut, docdb::Value(dateDebut)},
        {CongeFields::dateFin, docdb::Value(dateFin)},
        {CongeFields::type, TypeConges::key(type)},
        {CongeFields::statut, StatutConges::key(statut)},
        {CongeFields::dateDemande, congeTime(dateDemande)},
        {CongeFields::motif, records::nullable(motif)},
        {CongeFields::commentaire, records::nullable(commentaire)},
        {CongeFields::justificatifUrl, records::nullable(justificatifUrl)},
        {CongeFields::validePar, records::nullable(validePar)},
        {CongeFields::dateDecision, congeTime(dateDecision)},
        {CongeFields::nbJoursOuvres, nbJoursOuvres ? docdb::Value(*nbJoursOuvres) : docdb::Value()},
    };
}

qint64 Conge::nbJoursCalendaires() const { return HrFields::daysIncluded(dateDebut, dateFin); }

// Friday 7 March 2025 to Monday 10 March 2025 gives 2, where the calendar count is 4. An end day
// before the start day gives 0.
qint64 Conge::joursOuvres(const QDateTime& debut, const QDateTime& fin) {
    qint64 count = 0;
    const QDate last = fin.toLocalTime().date();
    // Both ends are reduced to local days first, so the hours do not matter; dayOfWeek runs from 1
    // for Monday to 7 for Sunday.
    for (QDate day = debut.toLocalTime().date(); day <= last; day = day.addDays(1))
        if (day.dayOfWeek() <= 5) ++count;
    return count;
}
