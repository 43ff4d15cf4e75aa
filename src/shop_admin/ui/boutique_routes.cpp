/*
 * Registers the shops page; sources() is called anew whenever one is built, and an empty function
 * yields none.
 */
#include "shop_admin/ui/boutique_routes.h"

#include "shell/shell_routes.h"
#include "ui/route_table.h"

void registerBoutiqueRoutes(std::function<BoutiquePageSources()> sources) {
    RouteTable::add(ModuleRoutes::boutiques, [sources](const docdb::Map&, Navigator& nav) -> QWidget* {
        if (!sources) return nullptr;
        return new BoutiquePage(sources(), nav);
    });
}
