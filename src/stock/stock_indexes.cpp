#include "stock/stock_indexes.h"

const docdb::IndexTable& stockIndexes() {
    static const docdb::IndexTable table{
        {
            // A product's lots in stock in one shop, consumed earliest expiry first.
            {QStringLiteral("lots_produits"),
             {QStringLiteral("boutique_id"), QStringLiteral("produit_id"), QStringLiteral("quantite")}},
            // A warehouse's rows with stock for one shop, and whether a warehouse still holds any.
            {QStringLiteral("stock_emplacements"),
             {QStringLiteral("boutique_id"), QStringLiteral("entrepot_id"), QStringLiteral("quantite")}},
            // An enterprise's warehouses, those listing one shop, and the search by name.
            {QStringLiteral("entrepots"),
             {QStringLiteral("entreprise.id"), QStringLiteral("boutique_ids"), QStringLiteral("search_terme")}},
            // The stock movement journal, newest first, by enterprise or shop, type and product.
            {QStringLiteral("mouvements"),
             {QStringLiteral("boutique.entreprise.id"), QStringLiteral("boutique.id"), QStringLiteral("type_mouvement"),
              QStringLiteral("produit_ids"), QStringLiteral("date")}},
        },
        {},
    };
    return table;
}
