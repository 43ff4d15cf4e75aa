#include "restaurant/restaurant_module.h"

#include "module/writer_groups.h"
#include "restaurant/kitchen_ticket_keys.h"
#include "restaurant/restaurant_indexes.h"

Module restaurantModule() {
    const auto& orders = WriterGroups::writesOrders();
    return Module{
        .name = QStringLiteral("restaurant"),
        .indexes = restaurantIndexes(),
        .collections =
            {
                // Pushed by the tills and advanced by the kitchen screens: made, replaced and removed
                // by whoever writes the order (a sale, its edit, the kitchen screen). A till's push
                // carries the status it last read, so the status is not the kitchen's right alone.
                {.access = {.path = KitchenTicketKeys::collection, .scope = CollectionAccess::Scope::Boutique,
                            .field = QStringLiteral("boutique_id")},
                 .rights = WriteRights{orders, orders, orders, {}}},
            },
        .storage = {},
    };
}
