#include "selling/selling_module.h"

#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "selling/selling_indexes.h"

Module sellingModule() {
    using S = CollectionAccess::Scope;
    // The floor plan's right, for every change.
    const WriteRights floorPlan{{UserAction::ajouterModifierClients}, {UserAction::ajouterModifierClients},
                                {UserAction::ajouterModifierClients}, {}};
    return Module{
        .name = QStringLiteral("selling"),
        .indexes = sellingIndexes(),
        .collections =
            {
                // The restaurant floor and its bookings; a table holds its section.
                {.access = {.path = Collections::sections, .scope = S::Boutique, .field = records::boutiqueIdPath}, .rights = floorPlan},
                {.access = {.path = Collections::tables, .scope = S::Boutique, .field = QStringLiteral("section.boutique.id")},
                 .rights = floorPlan},
                {.access = {.path = Collections::reservations, .scope = S::Boutique, .field = records::boutiqueIdPath},
                 .rights = floorPlan},
            },
        .storage = {},
    };
}
