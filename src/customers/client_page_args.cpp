/*
 * Turns the customer page's arguments into a route map and back, with lenient reading on the way
 * in.
 */
#include "customers/client_page_args.h"

#include "foundation/record_fields.h"
#include "shell/shell_routes.h"

docdb::Map ClientPageArgs::toMap() const {
    docdb::Map m = ModuleArgs::forShop(boutique, withDrawer);
    if (archiveMode()) m.insert(ModuleArgs::archiveId, *archiveId);
    if (archiveDevise) m.insert(ModuleArgs::archiveDevise, *archiveDevise);
    return m;
}

ClientPageArgs ClientPageArgs::fromMap(const docdb::Map& map) {
    ClientPageArgs a;
    a.boutique = ModuleArgs::shopOf(map).value_or(Boutique());
    a.withDrawer = map.value(ModuleArgs::withDrawer).toBool();
    const std::optional<QString> id = records::textForm(map.value(ModuleArgs::archiveId));
    // A blank id counts as none, so the page opens on the live customers.
    if (id && !id->trimmed().isEmpty()) a.archiveId = id->trimmed();
    // Presence of the key decides: an unreadable currency becomes an empty one, still given.
    if (map.contains(ModuleArgs::archiveDevise)) a.archiveDevise = records::textForm(map.value(ModuleArgs::archiveDevise)).value_or(QString());
    return a;
}
