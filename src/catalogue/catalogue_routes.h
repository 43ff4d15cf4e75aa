#pragma once

#include <QString>

// The catalogue's full-screen pages, reached by route name.
namespace CatalogueRoutes {
// One product of a shop, live: produit (the product's map form, "id" included), boutique
// (the shop's embedded form).
inline const QString produitDetail = QStringLiteral("produit_detail");
// The product editor: is_new, produit (map form, for an existing product), boutique,
// from_categorie.
inline const QString produitEditor = QStringLiteral("produit_crud");

inline const QString argProduit = QStringLiteral("produit");
inline const QString argBoutique = QStringLiteral("boutique");
inline const QString argIsNew = QStringLiteral("is_new");
inline const QString argFromCategorie = QStringLiteral("from_categorie");
}  // namespace CatalogueRoutes
