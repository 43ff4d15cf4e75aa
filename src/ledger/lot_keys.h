#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a product lot in "lots_produits", in one place.
namespace LotKeys {
inline const QString& collection = Collections::lotsProduits;
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString produitId = QStringLiteral("produit_id");
inline const QString produitNom = QStringLiteral("produit_nom");
inline const QString numeroLot = QStringLiteral("numero_lot");
inline const QString datePeremption = QStringLiteral("date_peremption");
inline const QString quantite = QStringLiteral("quantite");
inline const QString updatedAt = QStringLiteral("updated_at");

// The lot number of stock taken in without one.
inline const QString sansLot = QStringLiteral("SANS-LOT");
}  // namespace LotKeys
