#include "storefront/storefront_indexes.h"

#include "catalogue/produit_keys.h"
#include "storefront/entreprise_public_keys.h"

const docdb::IndexTable& storefrontIndexes() {
    namespace EPK = EntreprisePublicKeys;
    namespace SiPK = ProduitKeys;
    using Mode = docdb::CompositeIndex::Mode;
    static const docdb::IndexTable table{
        {
            // The owner of a slug, for the slug checks and the outside storefront.
            {EPK::collection, {EPK::slug}},
        },
        {
            // Every product of a shop held to its enterprise, for the publishing page.
            {SiPK::collection, {{SiPK::categorieEntrepriseId, Mode::Ascending}, {SiPK::categorieBoutiqueId, Mode::Ascending}}},
        },
    };
    return table;
}
