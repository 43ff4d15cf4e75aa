/*
 * Registers one factory per warehouse screen in the route table, each turning a route's argument
 * map into a new page. A factory first reads the shop, and where needed the warehouse, from the
 * map, and returns null when a required one is absent. The lambdas keep their own copy of sources
 * but only a reference to toasts and a raw scanner pointer, so both objects must outlive the
 * registered routes.
 */
#include "stock/ui/entrepot_ui_routes.h"

#include "shell/shell_routes.h"
#include "stock/ui/entrepot_page.h"
#include "stock/ui/entrepot_stock_in_page.h"
#include "stock/ui/entrepot_stock_page.h"
#include "stock/ui/entrepot_transfer_page.h"
#include "stock/entrepot_routes.h"
#include "ui/route_table.h"

void registerWarehouseRoutes(StockSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner) {
    RouteTable::add(ModuleRoutes::entrepots, [sources, &toasts, scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        // This route reads its shop through ModuleArgs, while the three below use EntrepotRoutes
        // for theirs.
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        return new EntrepotPage(sources, toasts, *shop, nav);
    });
    RouteTable::add(EntrepotRoutes::stock, [sources, &toasts, scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto shop = EntrepotRoutes::shopOf(args);
        const auto entrepot = EntrepotRoutes::entrepotOf(args);
        // Both values are dereferenced below, so this check must come first.
        if (!shop || !entrepot) return nullptr;
        return new EntrepotStockPage(sources, *shop, *entrepot, nav);
    });
    RouteTable::add(EntrepotRoutes::ajoutStock, [sources, &toasts, scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto shop = EntrepotRoutes::shopOf(args);
        const auto entrepot = EntrepotRoutes::entrepotOf(args);
        if (!shop || !entrepot) return nullptr;
        return new EntrepotStockInPage(sources, toasts, *shop, *entrepot, nav, scanner);
    });
    RouteTable::add(EntrepotRoutes::transfert, [sources, &toasts, scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto shop = EntrepotRoutes::shopOf(args);
        if (!shop) return nullptr;
        // The warehouse goes on as an optional, unlike in the two routes above: a transfer can
        // open without one, and only a missing shop stops it.
        return new EntrepotTransferPage(sources, toasts, *shop, EntrepotRoutes::entrepotOf(args), nav, scanner);
    });
}
