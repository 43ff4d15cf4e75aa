#include "order_management/ui/order_management_routes.h"

#include "order_management/retour_defectueux_sheet.h"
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
    // Until the returns are built, the sheet's route names itself and records nothing: closed,
    // it answers no return. The returns' own registration replaces it.
    if (!ScreenPages<RetourDefectueuxSheet>::factory())
        ScreenPages<RetourDefectueuxSheet>::add([](const RetourDefectueuxSheet::Args& args, Navigator& nav, auto) -> QWidget* {
            return ModulePlaceholder::create(ModuleRoutes::retourDefectueuxSheet, ModuleArgs::forShop(args.shop), nav);
        });
}
