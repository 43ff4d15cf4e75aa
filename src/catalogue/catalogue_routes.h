#pragma once

#include <QString>

// The catalogue's full-screen pages, reached by route name.
namespace CatalogueRoutes {
// One product of a shop, live (its arguments: ProduitDetailArgs).
inline const QString produitDetail = QStringLiteral("produit_detail");
// The product editor (its arguments: ProduitEditorArgs).
inline const QString produitEditor = QStringLiteral("produit_crud");

inline const QString argProduit = QStringLiteral("produit");
inline const QString argProduitId = QStringLiteral("produit_id");
inline const QString argBoutique = QStringLiteral("boutique");
inline const QString argFromCategorie = QStringLiteral("from_categorie");
inline const QString argCategorieId = QStringLiteral("categorie_id");
}  // namespace CatalogueRoutes
