/*
 * Holds the map keys of a stored lease, plus dotted paths that reach the ids inside its embedded
 * shop, property and tenant maps. The strings are the stored format itself, so a changed value no
 * longer matches documents written under the old one.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a lease in "contrats_location", in one place.
namespace ContratLocationKeys {
// Refers to the shared collection name instead of repeating the text, so the name is changed in
// one place.
inline const QString& collection = Collections::contratsLocation;

inline const QString id = QStringLiteral("id");
inline const QString reference = QStringLiteral("reference");
inline const QString bien = QStringLiteral("bien");
inline const QString proprietaire = QStringLiteral("proprietaire");
inline const QString locataire = QStringLiteral("locataire");
inline const QString dateDebut = QStringLiteral("date_debut");
inline const QString dateFin = QStringLiteral("date_fin");
inline const QString duree = QStringLiteral("duree");
inline const QString periodicitePaiementMois = QStringLiteral("periodicite_paiement_mois");
inline const QString loyerMensuel = QStringLiteral("loyer_mensuel");
inline const QString chargesMensuelles = QStringLiteral("charges_mensuelles");
inline const QString caution = QStringLiteral("caution");
inline const QString fraisAgence = QStringLiteral("frais_agence");
inline const QString statut = QStringLiteral("statut");
inline const QString conditionsParticulieres = QStringLiteral("conditions_particulieres");
inline const QString boutique = QStringLiteral("boutique");
inline const QString dateCreation = QStringLiteral("date_creation");
inline const QString dateResiliation = QStringLiteral("date_resiliation");
inline const QString motifResiliation = QStringLiteral("motif_resiliation");
inline const QString documentsUrls = QStringLiteral("documents_urls");

// Query paths.
inline const QString boutiqueId = QStringLiteral("boutique.id");
// The dot steps into the map stored under "bien", so a filter on this path compares the id of the
// property copy embedded in the lease. The part before the dot repeats the key above: the two must
// change together.
inline const QString bienId = QStringLiteral("bien.id");
inline const QString locataireId = QStringLiteral("locataire.id");
}  // namespace ContratLocationKeys
