#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

enum class TypeConge { paye, sansSolde, maternite, paternite, maladieLongue, formation, autre };
enum class StatutConge { enAttente, approuve, refuse, annule };

namespace TypeConges {
const std::vector<TypeConge>& all();
QString key(TypeConge type);
// "conge_type_" and the key.
QString labelKey(TypeConge type);
// paye for an unknown key or none.
TypeConge fromKey(const std::optional<QString>& key);
}  // namespace TypeConges

namespace StatutConges {
const std::vector<StatutConge>& all();
QString key(StatutConge statut);
// "conge_status_" and the key.
QString labelKey(StatutConge statut);
// enAttente for an unknown key or none.
StatutConge fromKey(const std::optional<QString>& key);
}  // namespace StatutConges

// A leave request of one employee, in "conges": its kind, its days and the decision on it. Its
// writes are CongeService's.
class Conge {
public:
    QString id;
    QString employerId;   // the embedded copy's "id", empty without one
    docdb::Map employer;  // the employee's copy as written
    QString entrepriseId;
    QDateTime dateDebut;
    QDateTime dateFin;
    TypeConge type = TypeConge::paye;
    StatutConge statut = StatutConge::enAttente;
    std::optional<QDateTime> dateDemande;
    std::optional<QString> motif;
    std::optional<QString> commentaire;
    std::optional<QString> justificatifUrl;
    std::optional<QString> validePar;
    std::optional<QDateTime> dateDecision;
    std::optional<qint64> nbJoursOuvres;

    // Throws records::RecordError without an "employer" map or timestamps in "date_debut" and
    // "date_fin", or for a field of the wrong kind; an unknown kind or status reads its default.
    // No "entreprise_id" reads the copy's company, else empty.
    static Conge fromJson(const QString& id, const docdb::Map& map);
    // The fourteen stored keys in order, kind and status as keys.
    docdb::Map toJson() const;

    // Calendar days, both ends included.
    qint64 nbJoursCalendaires() const;
    // Monday to Friday from the start's day to the end's, both included; no holiday calendar.
    static qint64 joursOuvres(const QDateTime& debut, const QDateTime& fin);
};
