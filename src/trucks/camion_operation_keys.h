#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a truck's income or expense in "camion_operations", in one place.
namespace CamionOperationKeys {
inline const QString& collection = Collections::camionOperations;

inline const QString type = QStringLiteral("type");
inline const QString categorie = QStringLiteral("categorie");
inline const QString montant = QStringLiteral("montant");
inline const QString date = QStringLiteral("date");
inline const QString camion = QStringLiteral("camion");
inline const QString boutique = QStringLiteral("boutique");
inline const QString entreprise = QStringLiteral("entreprise");
inline const QString note = QStringLiteral("note");
inline const QString utilisateur = QStringLiteral("utilisateur");
inline const QString createdAt = QStringLiteral("created_at");

// Inside "camion", "boutique", "entreprise" and "utilisateur".
inline const QString id = QStringLiteral("id");
inline const QString immatriculation = QStringLiteral("immatriculation");
inline const QString nom = QStringLiteral("nom");
// The flat ids of older documents.
inline const QString camionIdFlat = QStringLiteral("camion_id");
inline const QString boutiqueIdFlat = QStringLiteral("boutique_id");
inline const QString entrepriseIdFlat = QStringLiteral("entreprise_id");

// Query paths.
inline const QString boutiqueId = QStringLiteral("boutique.id");
inline const QString camionId = QStringLiteral("camion.id");
}  // namespace CamionOperationKeys
