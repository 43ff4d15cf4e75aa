#include "customers/customers_module.h"

#include "customers/customers_indexes.h"
#include "foundation/record_fields.h"
#include "orders/mouvement_compte_client_keys.h"

Module customersModule() {
    return Module{
        .name = QStringLiteral("customers"),
        .indexes = customersIndexes(),
        .collections =
            {
                // A movement holds its shop; recorded with the right to edit customers, never
                // changed: a rule of its own.
                {.access = {.path = MouvementCompteClientKeys::collection, .scope = CollectionAccess::Scope::Boutique,
                            .field = records::boutiqueIdPath},
                 .ownRule = true,
                 .ledger = LedgerKind::customerAccount},
            },
        .storage = {},
    };
}
