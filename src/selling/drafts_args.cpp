/*
 * toMap writes the shop as JSON under ModuleArgs::boutique; fromMap leaves the reading to
 * ModuleArgs::shopOf and passes its none on.
 */
#include "selling/drafts_args.h"

#include "shell/shell_routes.h"

docdb::Map DraftsArgs::toMap() const { return {{ModuleArgs::boutique, boutique.toJson()}}; }

std::optional<DraftsArgs> DraftsArgs::fromMap(const docdb::Map& map) {
    const std::optional<Boutique> shop = ModuleArgs::shopOf(map);
    if (!shop) return std::nullopt;
    return DraftsArgs{*shop};
}
