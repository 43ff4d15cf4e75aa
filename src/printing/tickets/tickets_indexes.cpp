#include "printing/tickets/tickets_indexes.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;

}  // namespace

const docdb::IndexTable& ticketsIndexes() {
    static const docdb::IndexTable table{
        {},
        {
            // What the kitchen already got of one order line: the shop's records, and a till's
            // records from before they named their shop.
            {QStringLiteral("lignes_cuisine_imprimees"),
             {{QStringLiteral("boutique_id"), Mode::Ascending}, {QStringLiteral("numero_commande"), Mode::Ascending},
              {QStringLiteral("ligne_index"), Mode::Ascending}}},
            {QStringLiteral("lignes_cuisine_imprimees"),
             {{QStringLiteral("numero_commande"), Mode::Ascending}, {QStringLiteral("ligne_index"), Mode::Ascending}}},
        },
    };
    return table;
}
