#pragma once

#include "catalogue/catalogue_routes.h"
#include "catalogue/produit.h"
#include "docdb/value.h"
#include "session/boutique.h"

#include <QString>

#include <optional>

// What the product editor is opened with (route "produit_crud"), by the product list, the
// categories, the detail screen, the stock forms and the selling screen.
struct ProduitEditorArgs {
    static inline const QString route = CatalogueRoutes::produitEditor;

    Boutique boutique;
    std::optional<Produit> produit;  // none: a new product
    bool fromCategorie = false;
    std::optional<QString> categorieId;
    // Whether the enterprise has the product assistant: the editor's route sets it from the
    // wiring; it is never carried in the map.
    bool productAi = false;

    bool isNew() const { return !produit.has_value(); }

    // The route's map: "boutique", "from_categorie"; for an edit "produit_id" and "produit"; and
    // "categorie_id" when one is chosen.
    docdb::Map toMap() const;
    // None when the shop or the product cannot be read.
    static std::optional<ProduitEditorArgs> fromMap(const docdb::Map& map);
};
