#include "order_management/ui/order_management_routes.h"

#include "order_management/ui/commande_page.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_placeholder_page.h"
#include "ui/route_table.h"

void registerOrderManagementRoutes(CommandePageSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner) {
    RouteTable::add(ModuleRoutes::commandes, [sources, &toasts, scanner](const docdb::Map& map, Navigator& nav) -> QWidget* {
        const std::optional<CommandePageArgs> args = CommandePageArgs::fromMap(map);
        // Without a readable shop there is no list to show: the module's own page says so.
        if (!args) return ModulePlaceholder::create(ModuleRoutes::commandes, map, nav);
        return new CommandePage(sources, toasts, *args, nav, scanner);
    });
}
