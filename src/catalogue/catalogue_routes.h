#pragma once

#include "catalogue/produit.h"
#include "docdb/value.h"
#include "session/boutique.h"

#include <QString>

#include <optional>

// The catalogue's full-screen pages, reached by route name.
namespace CatalogueRoutes {
// One product of a shop, live: produit (the product's map form, "id" included), boutique
// (the shop's embedded form).
inline const QString produitDetail = QStringLiteral("produit_detail");
// The product editor: boutique; for an edit produit_id and produit (its map form); from_categorie,
// and categorie_id for the category to start with.
inline const QString produitEditor = QStringLiteral("produit_crud");

inline const QString argProduit = QStringLiteral("produit");
inline const QString argProduitId = QStringLiteral("produit_id");
inline const QString argBoutique = QStringLiteral("boutique");
inline const QString argFromCategorie = QStringLiteral("from_categorie");
inline const QString argCategorieId = QStringLiteral("categorie_id");

// The editor's arguments: a new product of the shop without one, else that product's edit.
docdb::Map editorArgs(const Boutique& shop, const std::optional<Produit>& produit = std::nullopt,
                      bool fromCategorie = false);
}  // namespace CatalogueRoutes
