#include "session/restaurant_context.h"

#include "session/boutique_keys.h"

#include <exception>

std::optional<Boutique> contextShop(const docdb::Map& userEmbeddedShop, const std::optional<Boutique>& favourite,
                                    const std::optional<Boutique>& firstKnownShop) {
    if (!userEmbeddedShop.isEmpty()) {
        const docdb::Value id = userEmbeddedShop.value(BoutiqueKeys::id);
        // A copy that cannot be read as a shop (an id that is not a text) falls through to
        // the local shops instead of deciding.
        if (id.isString()) {
            try {
                return Boutique::fromJson(id.toString(), userEmbeddedShop);
            } catch (const std::exception&) {
            }
        }
    }
    if (favourite) return favourite;
    return firstKnownShop;
}

bool isRestaurantContext(const docdb::Map& userEmbeddedShop, const std::optional<Boutique>& favourite,
                         const std::optional<Boutique>& firstKnownShop) {
    const std::optional<Boutique> shop = contextShop(userEmbeddedShop, favourite, firstKnownShop);
    return shop && shop->isHospitality();
}
