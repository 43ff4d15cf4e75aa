/*
 * Registers the page builders for the warehouse routes. Each builder takes the shop, and where the
 * page needs it the warehouse, out of the route's arguments, and returns null instead of a page
 * when a required one is missing.
 */
#include "stock/ui/warehouse_ui_routes.h"

#include "shell/shell_routes.h"
#include "stock/ui/warehouse_page.h"
#include "stock/ui/warehouse_stock_in_page.h"
#include "stock/ui/warehouse_stock_page.h"
#include "stock/ui/warehouse_transfer_page.h"
#include "stock/warehouse_routes.h"
#include "ui/route_table.h"

void registerWarehouseRoutes(BarcodeWedgeFilter* scanner) {
    RouteTable::add(ModuleRoutes::entrepots, [scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        return new EntrepotPage(*shop, nav);
    });
    RouteTable::add(WarehouseRoutes::stock, [scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto shop = WarehouseRoutes::shopOf(args);
        const auto entrepot = WarehouseRoutes::entrepotOf(args);
        if (!shop || !entrepot) return nullptr;
        return new WarehouseStockPage(*shop, *entrepot, nav);
    });
    // The builder runs when the route is opened, so the scanner pointer it captured must still be
    // valid then; the page receives it as it is.
    RouteTable::add(WarehouseRoutes::ajoutStock, [scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto shop = WarehouseRoutes::shopOf(args);
        const auto entrepot = WarehouseRoutes::entrepotOf(args);
        if (!shop || !entrepot) return nullptr;
        return new StockInWizardPage(*shop, *entrepot, nav, scanner);
    });
    RouteTable::add(WarehouseRoutes::transfert, [scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto shop = WarehouseRoutes::shopOf(args);
        if (!shop) return nullptr;
        // Only the shop is required here. The warehouse is passed on as an optional, so the
        // transfer also opens without one.
        return new TransferWizardPage(*shop, WarehouseRoutes::entrepotOf(args), nav, scanner);
    });
}
