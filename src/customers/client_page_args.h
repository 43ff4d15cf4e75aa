#pragma once

#include "docdb/value.h"
#include "session/boutique.h"

#include <QString>

#include <optional>

// What the customer list is opened with (route "clients"), fixed for its life: the shop, the
// drawer, and the currency-change archive it shows instead of the live customers.
struct ClientPageArgs {
    Boutique boutique;
    bool withDrawer = false;
    std::optional<QString> archiveId;
    // The archive's old currency; given, even empty, it is the page's currency.
    std::optional<QString> archiveDevise;

    bool archiveMode() const { return archiveId && !archiveId->isEmpty(); }

    // The route's map (ModuleArgs' names); an empty archive id is left out, a given currency kept.
    docdb::Map toMap() const;
    // An unreadable shop is an empty one, as the route always opened it.
    static ClientPageArgs fromMap(const docdb::Map& map);
};
