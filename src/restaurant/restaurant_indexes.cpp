#include "restaurant/restaurant_indexes.h"

#include "restaurant/kitchen_ticket_keys.h"

const docdb::IndexTable& restaurantIndexes() {
    static const docdb::IndexTable table{
        {
            // Rewritten at every status change and read only by shop: its lines need no rows.
            {KitchenTicketKeys::collection, {KitchenTicketKeys::boutiqueId}},
        },
        {},
    };
    return table;
}
