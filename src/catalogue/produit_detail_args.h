#pragma once

#include "catalogue/catalogue_routes.h"
#include "catalogue/produit.h"
#include "docdb/value.h"
#include "session/boutique.h"

#include <QString>

#include <optional>

// What the product detail screen is opened with (route "produit_detail"): one product of a
// shop, shown live.
struct ProduitDetailArgs {
    static inline const QString route = CatalogueRoutes::produitDetail;

    Produit produit;
    Boutique boutique;

    // The route's map: "produit" (the product's map form, "id" included), "boutique".
    docdb::Map toMap() const;
    // None without a product and a shop that have their ids and can be read.
    static std::optional<ProduitDetailArgs> fromMap(const docdb::Map& map);
};
