#include "customers/customers_indexes.h"

#include "orders/client_keys.h"
#include "orders/mouvement_compte_client_keys.h"

namespace {
using Mode = docdb::CompositeIndex::Mode;
namespace MCK = MouvementCompteClientKeys;
namespace C = ClientKeys;
}  // namespace

const docdb::IndexTable& customersIndexes() {
    static const docdb::IndexTable table{
        {},
        {
            // One customer's movements in a shop, newest first (the account page).
            {MCK::collection, {{MCK::boutiqueId, Mode::Ascending}, {MCK::clientIdPath, Mode::Ascending}, {MCK::date, Mode::Descending}}},
            // The customer list's count, of the shop and of a search in it: answered from the
            // rows, not by reading every customer. The shop's rows carry the balances its strip
            // sums.
            {C::collection, {{C::boutiqueId, Mode::Ascending}}, {C::soldeCompte, C::carteReduction}},
            {C::collection, {{C::boutiqueId, Mode::Ascending}, {C::searchTerme, Mode::ArrayContains}}},
        },
    };
    return table;
}
