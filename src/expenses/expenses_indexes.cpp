#include "expenses/expenses_indexes.h"

#include "expenses/depense_keys.h"
#include "expenses/type_mouvement_cash_keys.h"

namespace {
using Mode = docdb::CompositeIndex::Mode;
namespace DK = DepenseKeys;
namespace TMK = TypeMouvementCashKeys;
}  // namespace

const docdb::IndexTable& expensesIndexes() {
    static const docdb::IndexTable table{
        {
            // A shop's entries by day, search, cashier, type, kind, category and product.
            {DK::collection,
             {DK::boutiqueId, DK::searchTerme, DK::dateOnly, DK::dateDepense, DK::caissierId, DK::typeMouvementCashId,
              DK::typeMouvementCash, DK::categories, DK::produits}},
            // A shop's types, and its default one by name.
            {TMK::collection, {TMK::boutiqueId, TMK::nom}},
        },
        {
            // The list of a period, newest first: its days bound the time it is ordered by.
            {DK::collection, {{DK::boutiqueId, Mode::Ascending}, {DK::dateDepense, Mode::Descending}}},
            // A period read whole, also for money out or in alone (a second inequality).
            {DK::collection, {{DK::boutiqueId, Mode::Ascending}, {DK::dateOnly, Mode::Ascending}}},
        },
    };
    return table;
}
