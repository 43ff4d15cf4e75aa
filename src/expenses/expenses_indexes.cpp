#include "expenses/expenses_indexes.h"

#include "expenses/depense_keys.h"
#include "expenses/type_mouvement_cash_keys.h"

namespace {
using Mode = docdb::CompositeIndex::Mode;
namespace K = DepenseKeys;
namespace T = TypeMouvementCashKeys;
}  // namespace

const docdb::IndexTable& expensesIndexes() {
    static const docdb::IndexTable table{
        {
            // A shop's entries by day, search, cashier, type, kind, category and product.
            {K::collection,
             {K::boutiqueId, K::searchTerme, K::dateOnly, K::dateDepense, K::caissierId, K::typeMouvementCashId,
              K::typeMouvementCash, K::categories, K::produits}},
            // A shop's types, and its default one by name.
            {T::collection, {T::boutiqueId, T::nom}},
        },
        {
            // The list of a period, newest first: its days bound the time it is ordered by.
            {K::collection, {{K::boutiqueId, Mode::Ascending}, {K::dateDepense, Mode::Descending}}},
            // A period read whole, also for money out or in alone (a second inequality).
            {K::collection, {{K::boutiqueId, Mode::Ascending}, {K::dateOnly, Mode::Ascending}}},
        },
    };
    return table;
}
