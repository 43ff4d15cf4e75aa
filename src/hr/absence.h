#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The kinds of absence, in the order the screens list them.
enum class TypeAbsence { conge_paye, maladie, conge_sans_solde, formation, retard, non_justifiee, autre };

namespace TypeAbsences {
const std::vector<TypeAbsence>& all();
// The stored key: the value's name.
QString key(TypeAbsence type);
// The translation key of its label: "absence_type_" and the key.
QString labelKey(TypeAbsence type);
std::optional<TypeAbsence> fromKey(const QString& key);
}  // namespace TypeAbsences

// One period an employee was away from work, in "absences", with its kind, justification,
// comment and approval status. Its writes are AbsenceService's.
class Absence {
public:
    QString id;
    QString employerId;   // the embedded copy's "id"
    docdb::Map employer;  // the employee's copy as written, with its "id"
    QDateTime dateDebut;
    QDateTime dateFin;
    TypeAbsence type = TypeAbsence::autre;
    std::optional<QString> justification;
    std::optional<QString> fichierJustificatif;
    QString status;
    std::optional<QString> commentaire;

    // Throws records::RecordError without an "employer" map with a text "id", without
    // timestamps in "date_debut" and "date_fin", for a "type" that is none of the seven, or a
    // text field of another kind. No status reads "en_attente".
    static Absence fromJson(const QString& id, const docdb::Map& map);
    // "employer", "employer_id", "entreprise_id" (from the copy, possibly null), the dates, "type",
    // "justification", "fichier_justificatif", "status", "commentaire": as a payslip embeds it.
    docdb::Map toJson() const;

    // Calendar days, both ends included.
    qint64 nombreJours() const;
};
