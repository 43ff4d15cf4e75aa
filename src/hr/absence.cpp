#include "hr/absence.h"

#include "foundation/record_fields.h"
#include "hr/absence_keys.h"
#include "hr/employer_copy.h"
#include "hr/hr_fields.h"

namespace AK = AbsenceKeys;

namespace TypeAbsences {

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

QString labelKey(TypeAbsence type) { return QStringLiteral("absence_type_") + key(type); }

std::optional<TypeAbsence> fromKey(const QString& text) {
    for (TypeAbsence t : all())
        if (key(t) == text) return t;
    return std::nullopt;
}

}  // namespace TypeAbsences

Absence Absence::fromJson(const QString& id, const docdb::Map& map) {
    const std::optional<docdb::Map> employer = records::optionalMap(map, AK::employer);
    if (!employer) throw records::RecordError(records::ErrorKeys::missingField, AK::employer);
    Absence a;
    a.id = id;
    a.employer = *employer;
    a.employerId = records::requiredText(*employer, AK::employerCopyId);
    a.dateDebut = HrFields::requiredTimestamp(map, AK::dateDebut);
    a.dateFin = HrFields::requiredTimestamp(map, AK::dateFin);
    const std::optional<TypeAbsence> type = TypeAbsences::fromKey(records::requiredText(map, AK::type));
    if (!type) throw records::RecordError(records::ErrorKeys::invalidField, AK::type);
    a.type = *type;
    a.justification = records::optionalText(map, AK::justification);
    a.fichierJustificatif = records::optionalText(map, AK::fichierJustificatif);
    a.status = records::textOr(map, AK::status, AbsenceStatus::enAttente);
    a.commentaire = records::optionalText(map, AK::commentaire);
    return a;
}

docdb::Map Absence::toJson() const {
    return docdb::Map{
        {AK::employer, employer},
        {AK::employerId, employerId},
        {AK::entrepriseId, records::nullable(EmployerCopy::entrepriseIdOf(employer))},
        {AK::dateDebut, docdb::Value(dateDebut)},
        {AK::dateFin, docdb::Value(dateFin)},
        {AK::type, TypeAbsences::key(type)},
        {AK::justification, records::nullable(justification)},
        {AK::fichierJustificatif, records::nullable(fichierJustificatif)},
        {AK::status, status},
        {AK::commentaire, records::nullable(commentaire)},
    };
}

qint64 Absence::nombreJours() const { return HrFields::daysIncluded(dateDebut, dateFin); }
