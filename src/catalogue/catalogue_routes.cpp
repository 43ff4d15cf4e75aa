/*
 * Packs the editor's route arguments; without a product, both product keys are absent instead of
 * holding a null.
 */
#include "catalogue/catalogue_routes.h"

namespace CatalogueRoutes {

docdb::Map editorArgs(const Boutique& shop, const std::optional<Produit>& produit, bool fromCategorie) {
    docdb::Map m{{argBoutique, shop.toJson()}, {argFromCategorie, fromCategorie}};
    if (produit) {
        m.insert(argProduitId, produit->id);
        m.insert(argProduit, produit->toJson());
    }
    return m;
}

}  // namespace CatalogueRoutes
