#include "cash/cash_module.h"

#include "cash/cash_indexes.h"
#include "foundation/collections.h"
#include "foundation/record_fields.h"

Module cashModule() {
    using S = CollectionAccess::Scope;
    return Module{
        .name = QStringLiteral("cash"),
        .indexes = cashIndexes(),
        .collections =
            {
                // A session and its transactions (one document each) are judged with the session's
                // user, state and totals: rules of their own.
                {.access = {.path = Collections::caisses, .scope = S::Boutique, .field = records::boutiqueIdPath},
                 .ownRule = true,
                 .ledger = LedgerKind::tillCash},
                {.access = {.path = Collections::caisses + QStringLiteral("/*/") + Collections::transactions, .scope = S::Parent},
                 .ownRule = true,
                 .ledger = LedgerKind::tillCash},
            },
        .storage = {},
    };
}
