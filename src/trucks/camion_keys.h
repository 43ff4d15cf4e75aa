/*
 * Gives the truck code one spelling for each stored field, so the name used to write a document is
 * also the one used to read or filter it. The names under "boutique" and "entreprise" are looked
 * up inside those nested maps, and the dotted path at the end serves in queries.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a truck in "camions", in one place.
namespace CamionKeys {
// A reference to the shared name, not a copy, so a rename there reaches this code too.
inline const QString& collection = Collections::camions;

inline const QString immatriculation = QStringLiteral("immatriculation");
inline const QString marque = QStringLiteral("marque");
inline const QString modele = QStringLiteral("modele");
inline const QString annee = QStringLiteral("annee");
inline const QString capacite = QStringLiteral("capacite");
inline const QString kilometrage = QStringLiteral("kilometrage");
inline const QString chauffeurNom = QStringLiteral("chauffeur_nom");
inline const QString chauffeurTelephone = QStringLiteral("chauffeur_telephone");
inline const QString statut = QStringLiteral("statut");
inline const QString notes = QStringLiteral("notes");
inline const QString dateAcquisition = QStringLiteral("date_acquisition");
// A map in the document, so a filter on the shop goes through boutiqueId.
inline const QString boutique = QStringLiteral("boutique");
inline const QString entreprise = QStringLiteral("entreprise");
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString createdAt = QStringLiteral("created_at");
inline const QString updatedAt = QStringLiteral("updated_at");

// Inside "boutique" and "entreprise".
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
// The flat enterprise id of older documents.
inline const QString entrepriseIdFlat = QStringLiteral("entreprise_id");

// Query path.
inline const QString boutiqueId = QStringLiteral("boutique.id");
}  // namespace CamionKeys
