/*
 * Supplies the key strings that BienImmobilier reads, writes and queries by, along with the paths
 * into its embedded maps. Changing a string changes the stored format: values saved under the old
 * name then read as missing and take their defaults.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a property in "biens_immobiliers", in one place.
namespace BienImmobilierKeys {
// An alias of the name in Collections, not a second copy.
inline const QString& collection = Collections::biensImmobiliers;

inline const QString id = QStringLiteral("id");
inline const QString reference = QStringLiteral("reference");
inline const QString nom = QStringLiteral("nom");
inline const QString description = QStringLiteral("description");
// Holds a label such as "Entrepôt", not the enumerator's name; the use and the status are stored
// the same way.
inline const QString type = QStringLiteral("type");
inline const QString affectation = QStringLiteral("affectation");
inline const QString statut = QStringLiteral("statut");
inline const QString adresse = QStringLiteral("adresse");
inline const QString ville = QStringLiteral("ville");
inline const QString quartier = QStringLiteral("quartier");
inline const QString superficie = QStringLiteral("superficie");
inline const QString nombrePieces = QStringLiteral("nombre_pieces");
inline const QString nombreEtages = QStringLiteral("nombre_etages");
inline const QString images = QStringLiteral("images");
inline const QString boutique = QStringLiteral("boutique");
// Holds a map of the building, not just its id; null when none is set.
inline const QString immeuble = QStringLiteral("immeuble");
inline const QString etage = QStringLiteral("etage");
inline const QString numeroUnite = QStringLiteral("numero_unite");
inline const QString proprietaire = QStringLiteral("proprietaire");
// An embedded map of the tenant, null when there is none.
inline const QString locataireActuel = QStringLiteral("locataire_actuel");
inline const QString loyerBase = QStringLiteral("loyer_base");
inline const QString chargesBase = QStringLiteral("charges_base");
inline const QString numeroEau = QStringLiteral("numero_eau");
inline const QString numeroElectricite = QStringLiteral("numero_electricite");
inline const QString dateCreation = QStringLiteral("date_creation");
inline const QString dateModification = QStringLiteral("date_modification");
inline const QString searchTerme = QStringLiteral("search_terme");

// Query paths.
inline const QString boutiqueId = QStringLiteral("boutique.id");
// Steps into the embedded "immeuble" map, so only properties that carry a building's id can match.
inline const QString immeubleId = QStringLiteral("immeuble.id");
}  // namespace BienImmobilierKeys
