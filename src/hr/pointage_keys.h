#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a time entry in "pointages", in the order the record writes them.
namespace PointageKeys {
inline const QString& collection = Collections::pointages;
inline const QString employerId = QStringLiteral("employer_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString dateOnly = QStringLiteral("date_only");
inline const QString source = QStringLiteral("source");
inline const QString employer = QStringLiteral("employer");
inline const QString entree = QStringLiteral("entree");
inline const QString sortie = QStringLiteral("sortie");
inline const QString pauseMinutes = QStringLiteral("pause_minutes");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString commentaire = QStringLiteral("commentaire");
inline const QString valide = QStringLiteral("valide");
inline const QString compteUtilisateurId = QStringLiteral("compte_utilisateur_id");
inline const QString deviceId = QStringLiteral("device_id");
inline const QString deviceNom = QStringLiteral("device_nom");
// Written on creation, never read back.
inline const QString createdAt = QStringLiteral("created_at");
}  // namespace PointageKeys
