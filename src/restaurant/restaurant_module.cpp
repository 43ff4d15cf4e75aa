#include "restaurant/restaurant_module.h"

#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "module/writer_groups.h"
#include "restaurant/kitchen_ticket_keys.h"
#include "restaurant/restaurant_indexes.h"

Module restaurantModule() {
    using S = CollectionAccess::Scope;
    const auto& orders = WriterGroups::writesOrders();
    // The floor plan's right, for every change.
    const WriteRights floorPlan{{UserAction::ajouterModifierClients}, {UserAction::ajouterModifierClients},
                                {UserAction::ajouterModifierClients}, {}};
    return Module{
        .name = QStringLiteral("restaurant"),
        .indexes = restaurantIndexes(),
        .collections =
            {
                // The floor and its bookings; a table holds its section.
                {.access = {.path = Collections::sections, .scope = S::Boutique, .field = records::boutiqueIdPath}, .rights = floorPlan},
                {.access = {.path = Collections::tables, .scope = S::Boutique, .field = QStringLiteral("section.boutique.id")},
                 .rights = floorPlan},
                {.access = {.path = Collections::reservations, .scope = S::Boutique, .field = records::boutiqueIdPath},
                 .rights = floorPlan},
                // Pushed by the tills and advanced by the kitchen screens: made, replaced and removed
                // by whoever writes the order (a sale, its edit, the kitchen screen). A till's push
                // carries the status it last read, so the status is not the kitchen's right alone.
                {.access = {.path = KitchenTicketKeys::collection, .scope = S::Boutique, .field = KitchenTicketKeys::boutiqueId},
                 .rights = WriteRights{orders, orders, orders, {}}},
            },
        .storage = {},
    };
}
