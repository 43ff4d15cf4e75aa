#include "customers/customers_indexes.h"

#include "orders/mouvement_compte_client_keys.h"

namespace {
using Mode = docdb::CompositeIndex::Mode;
namespace K = MouvementCompteClientKeys;
}  // namespace

const docdb::IndexTable& customersIndexes() {
    static const docdb::IndexTable table{
        {},
        {
            // One customer's movements in a shop, newest first (the account page).
            {K::collection, {{K::boutiqueId, Mode::Ascending}, {K::clientIdPath, Mode::Ascending}, {K::date, Mode::Descending}}},
        },
    };
    return table;
}
