#pragma once

#include "docdb/value.h"
#include "selling/selling_routes.h"
#include "session/boutique.h"

#include <optional>

// What the drafts list of a shop is opened with.
struct DraftsArgs {
    static inline const QString route = SellingRoutes::drafts;

    Boutique boutique;

    // The route's map: "boutique".
    docdb::Map toMap() const;
    // None without a readable shop.
    static std::optional<DraftsArgs> fromMap(const docdb::Map& map);
};
