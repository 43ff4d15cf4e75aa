#include "stock/stock_indexes.h"

#include "foundation/record_fields.h"
#include "stock/emplacement_stock_keys.h"
#include "stock/entrepot_keys.h"
#include "stock/lot_keys.h"
#include "stock/mouvement_keys.h"

const docdb::IndexTable& stockIndexes() {
    namespace L = LotKeys;
    namespace S = EmplacementStockKeys;
    namespace E = EntrepotKeys;
    namespace M = MouvementKeys;
    static const docdb::IndexTable table{
        {
            // A product's lots in stock in one shop, consumed earliest expiry first.
            {L::collection, {L::boutiqueId, L::produitId, L::quantite}},
            // A warehouse's rows with stock for one shop, and whether a warehouse still holds any.
            {S::collection, {S::boutiqueId, S::entrepotId, S::quantite}},
            // An enterprise's warehouses, those listing one shop, and the search by name.
            {E::collection, {records::entrepriseIdPath, E::boutiqueIds, E::searchTerme}},
            // The stock movement journal, newest first, by enterprise or shop, type and product.
            {M::collection,
             {M::boutiqueEntrepriseId, M::boutiqueId, M::typeMouvement,
              M::produitIds, M::date}},
        },
        {},
    };
    return table;
}
