/*
 * Converts an absence between its stored map and the typed object, refusing records that lack what
 * the rest relies on. Kinds are written by key() and read back by comparing against that same
 * function, so both directions share one set of names. Reading takes the employee's id from the
 * embedded copy, and writing repeats it beside the copy.
 */
#include "hr/absence.h"

#include "foundation/record_fields.h"
#include "hr/absence_keys.h"
#include "hr/employer_copy.h"
#include "hr/hr_fields.h"

namespace AbsenceFields = AbsenceKeys;

namespace TypeAbsences {

// fromKey() searches this list, so a kind missing from it could be saved but would be refused when
// read back.
const std::vector<TypeAbsence>& all() {
    static const std::vector<TypeAbsence> kinds{TypeAbsence::conge_paye, TypeAbsence::maladie, TypeAbsence::conge_sans_solde,
                                                TypeAbsence::formation,  TypeAbsence::retard,  TypeAbsence::non_justifiee,
                                                TypeAbsence::autre};
    return kinds;
}

QString key(TypeAbsence type) {
    switch (type) {
    case TypeAbsence::conge_paye: return QStringLiteral("conge_paye");
    case TypeAbsence::maladie: return QStringLiteral("maladie");
    case TypeAbsence::conge_sans_solde: return QStringLiteral("conge_sans_solde");
    case TypeAbsence::formation: return QStringLiteral("formation");
    case TypeAbsence::retard: return QStringLiteral("retard");
    case TypeAbsence::non_justifiee: return QStringLiteral("non_justifiee");
    case TypeAbsence::autre: break;
    }
    return QStringLiteral("autre");
}

// For example, retard gives "absence_type_retard". Renaming a stored key therefore also changes
// the translation key looked up.
QString labelKey(TypeAbsence type) { return QStringLiteral("absence_type_") + key(type); }

// The match is exact, case included: "Retard" gives none.
std::optional<TypeAbsence> fromKey(const QString& text) {
    for (TypeAbsence t : all())
        if (key(t) == text) return t;
    return std::nullopt;
}

}  // namespace TypeAbsences

// The employee's copy is checked first, as the id comes from it and not from the top-level
// "employer_id". Each failure throws, so a half-filled absence is not returned.
Absence Absence::fromJson(const QString& id, const docdb::Map& map) {
    const std::optional<docdb::Map> employer = records::optionalMap(map, AbsenceFields::employer);
    if (!employer) throw records::RecordError(records::ErrorKeys::missingField, AbsenceFields::employer);
    Absence a;
    a.id = id;
    a.employer = *employer;
    a.employerId = records::requiredText(*employer, AbsenceFields::employerCopyId);
    a.dateDebut = HrFields::requiredTimestamp(map, AbsenceFields::dateDebut);
    a.dateFin = HrFields::requiredTimestamp(map, AbsenceFields::dateFin);
    const std::optional<TypeAbsence> type = TypeAbsences::fromKey(records::requiredText(map, AbsenceFields::type));
    // An unknown kind is refused instead of being read as autre, which a later save would write
    // over the original text.
    if (!type) throw records::RecordError(records::ErrorKeys::invalidField, AbsenceFields::type);
    a.type = *type;
    a.justification = records::optionalText(map, AbsenceFields::justification);
    a.fichierJustificatif = records::optionalText(map, AbsenceFields::fichierJustificatif);
    a.status = records::textOr(map, AbsenceFields::status, AbsenceStatus::enAttente);
    a.commentaire = records::optionalText(map, AbsenceFields::commentaire);
    return a;
}

// The record's own id is not in the map, so the caller must carry it separately. The employee's id
// is written from employerId, so code that replaces employer must set employerId as well.
docdb::Map Absence::toJson() const {
    return docdb::Map{
        {AbsenceFields::employer, employer},
        {AbsenceFields::employerId, employerId},
        {AbsenceFields::entrepriseId, records::nullable(EmployerCopy::entrepriseIdOf(employer))},
        {AbsenceFields::dateDebut, docdb::Value(dateDebut)},
        {AbsenceFields::dateFin, docdb::Value(dateFin)},
        {AbsenceFields::type, TypeAbsences::key(type)},
        {AbsenceFields::justification, records::nullable(justification)},
        {AbsenceFields::fichierJustificatif, records::nullable(fichierJustificatif)},
        {AbsenceFields::status, status},
        {AbsenceFields::commentaire, records::nullable(commentaire)},
    };
}

// An absence from the 3rd to the 5th of a month counts 3 days, and one that starts and ends on the
// same day counts 1.
qint64 Absence::nombreJours() const { return HrFields::daysIncluded(dateDebut, dateFin); }
