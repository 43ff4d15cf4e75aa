#include "printing/tickets/tickets_indexes.h"

#include "printing/tickets/kitchen_ledger_keys.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;
namespace K = KitchenLedgerKeys;

}  // namespace

const docdb::IndexTable& ticketsIndexes() {
    static const docdb::IndexTable table{
        {},
        {
            // What the kitchen already got of one order line: the shop's records, and a till's
            // records from before they named their shop.
            {K::collection,
             {{K::boutiqueId, Mode::Ascending}, {K::numeroCommande, Mode::Ascending},
              {K::ligneIndex, Mode::Ascending}}},
            {K::collection,
             {{K::numeroCommande, Mode::Ascending}, {K::ligneIndex, Mode::Ascending}}},
        },
    };
    return table;
}
