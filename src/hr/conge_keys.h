#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a leave request in "conges", in the order the record writes them.
namespace CongeKeys {
inline const QString& collection = Collections::conges;
inline const QString employer = QStringLiteral("employer");
inline const QString employerId = QStringLiteral("employer_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString dateDebut = QStringLiteral("date_debut");
inline const QString dateFin = QStringLiteral("date_fin");
inline const QString type = QStringLiteral("type");
inline const QString statut = QStringLiteral("statut");
inline const QString dateDemande = QStringLiteral("date_demande");
inline const QString motif = QStringLiteral("motif");
inline const QString commentaire = QStringLiteral("commentaire");
inline const QString justificatifUrl = QStringLiteral("justificatif_url");
inline const QString validePar = QStringLiteral("valide_par");
inline const QString dateDecision = QStringLiteral("date_decision");
inline const QString nbJoursOuvres = QStringLiteral("nb_jours_ouvres");
// Written by the writers, never read back.
inline const QString createdAt = QStringLiteral("created_at");
inline const QString updatedAt = QStringLiteral("updated_at");
// The embedded employee's id.
inline const QString employerCopyId = QStringLiteral("id");
}  // namespace CongeKeys
