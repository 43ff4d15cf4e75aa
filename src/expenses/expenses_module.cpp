#include "expenses/expenses_module.h"

#include "expenses/expenses_indexes.h"
#include "foundation/collections.h"
#include "foundation/record_fields.h"

Module expensesModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    return Module{
        .name = QStringLiteral("expenses"),
        .indexes = expensesIndexes(),
        .collections =
            {
                // An expense or cash entry is judged at the server's time, with its cashier and its
                // session: a rule of its own.
                {.access = {.path = Collections::depenses, .scope = S::Boutique, .field = records::boutiqueIdPath},
                 .ownRule = true,
                 .ledger = LedgerKind::tillCash},
                // Expense types: the screen's rights; any till adds the shop's default one.
                {.access = {.path = Collections::typeMouvementCash, .scope = S::Boutique, .field = records::boutiqueIdPath},
                 .rights = WriteRights{{}, {A::ajouterModifierTypeMouvementCash}, {A::supprimerTypeMouvementCash}, {}}},
            },
        // Expense receipts, "depenses/<shop id>/<expense id>.jpg".
        .storage = {{QStringLiteral("depenses/"), StorageFolder::Scope::Boutique, Collections::boutiques}},
    };
}
