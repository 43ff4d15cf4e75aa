#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a product's stock row in a warehouse or on a shop floor
// ("stock_emplacements"), in one place.
namespace EmplacementStockKeys {
inline const QString& collection = Collections::stockEmplacements;
inline const QString type = QStringLiteral("type");
inline const QString entrepotId = QStringLiteral("entrepot_id");
inline const QString entrepotNom = QStringLiteral("entrepot_nom");
inline const QString produitId = QStringLiteral("produit_id");
inline const QString produitNom = QStringLiteral("produit_nom");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString quantite = QStringLiteral("quantite");
inline const QString updatedAt = QStringLiteral("updated_at");
}  // namespace EmplacementStockKeys
