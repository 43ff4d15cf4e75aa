#pragma once

#include "catalogue/editor/editor_state.h"
#include "docdb/value.h"

#include <QString>

#include <optional>

// The product editor, reached by route name from the product list, categories and the detail
// screen: the shop's embedded map, and for an edit the product's id and stored map.
namespace EditorRoutes {
inline const QString produitCrud = QStringLiteral("produit_crud");
inline const QString argBoutique = QStringLiteral("boutique");
inline const QString argProduitId = QStringLiteral("produit_id");
inline const QString argProduit = QStringLiteral("produit");
inline const QString argFromCategorie = QStringLiteral("from_categorie");
inline const QString argCategorieId = QStringLiteral("categorie_id");

docdb::Map argsFor(const ProduitEditorArgs& args);
// None when the shop or the product cannot be read.
std::optional<ProduitEditorArgs> parse(const docdb::Map& args);
}  // namespace EditorRoutes
