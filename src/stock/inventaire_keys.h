#pragma once

#include "foundation/collections.h"

#include <QString>

// A warehouse's stock count in "inventaires": each line's count before and after.
namespace InventaireKeys {
inline const QString& collection = Collections::inventaires;
inline const QString produit = QStringLiteral("produit");
inline const QString ancienStock = QStringLiteral("ancien_stock");
inline const QString nouveauStock = QStringLiteral("nouveau_stock");
}  // namespace InventaireKeys
