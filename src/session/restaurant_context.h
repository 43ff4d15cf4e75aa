#pragma once

#include "docdb/value.h"
#include "session/boutique.h"

#include <optional>

// Whether the screens behave as in a restaurant: the shop embedded in the signed-in user's
// record decides when it can be read; otherwise the favourite shop of the local session, or
// the first shop known locally. No shop at all: no.
bool isRestaurantContext(const docdb::Map& userEmbeddedShop, const std::optional<Boutique>& favourite,
                         const std::optional<Boutique>& firstKnownShop);
// The shop that decides it, by the same order; none when there is none.
std::optional<Boutique> contextShop(const docdb::Map& userEmbeddedShop, const std::optional<Boutique>& favourite,
                                    const std::optional<Boutique>& firstKnownShop);
