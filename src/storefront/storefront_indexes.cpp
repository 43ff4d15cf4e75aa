#include "storefront/storefront_indexes.h"

#include "storefront/entreprise_public_keys.h"

const docdb::IndexTable& storefrontIndexes() {
    namespace EPK = EntreprisePublicKeys;
    static const docdb::IndexTable table{
        {
            // The owner of a slug, for the slug checks and the outside storefront.
            {EPK::collection, {EPK::slug}},
        },
        {},
    };
    return table;
}
