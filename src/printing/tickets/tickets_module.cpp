/*
 * Describes the kitchen ledger to the program: its indexes, the field that ties a record to its
 * shop, and its write rights, of which the first goes to the kitchen-printing group and the next
 * two to no device.
 */
#include "printing/tickets/tickets_module.h"

#include "module/writer_groups.h"
#include "printing/tickets/kitchen_ledger_keys.h"
#include "printing/tickets/tickets_indexes.h"

Module ticketsModule() {
    const Writers none = Writers::noDevice();
    return Module{
        .name = QStringLiteral("tickets"),
        .indexes = ticketsIndexes(),
        .collections =
            {
                // Recorded once per print, never changed.
                {.access = {.path = KitchenLedgerKeys::collection, .scope = CollectionAccess::Scope::Boutique,
                            .field = KitchenLedgerKeys::boutiqueId},
                 .rights = WriteRights{WriterGroups::printsKitchen(), none, none, {}}},
            },
        .storage = {},
    };
}
