#include "stock/ui/entrepot_ui_routes.h"

#include "shell/shell_routes.h"
#include "stock/ui/entrepot_page.h"
#include "stock/ui/entrepot_stock_in_page.h"
#include "stock/ui/entrepot_stock_page.h"
#include "stock/ui/entrepot_transfer_page.h"
#include "stock/entrepot_routes.h"
#include "ui/route_table.h"

void registerWarehouseRoutes(BarcodeWedgeFilter* scanner) {
    RouteTable::add(ModuleRoutes::entrepots, [scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        return new EntrepotPage(*shop, nav);
    });
    RouteTable::add(EntrepotRoutes::stock, [scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto shop = EntrepotRoutes::shopOf(args);
        const auto entrepot = EntrepotRoutes::entrepotOf(args);
        if (!shop || !entrepot) return nullptr;
        return new EntrepotStockPage(*shop, *entrepot, nav);
    });
    RouteTable::add(EntrepotRoutes::ajoutStock, [scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto shop = EntrepotRoutes::shopOf(args);
        const auto entrepot = EntrepotRoutes::entrepotOf(args);
        if (!shop || !entrepot) return nullptr;
        return new EntrepotStockInPage(*shop, *entrepot, nav, scanner);
    });
    RouteTable::add(EntrepotRoutes::transfert, [scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const auto shop = EntrepotRoutes::shopOf(args);
        if (!shop) return nullptr;
        return new EntrepotTransferPage(*shop, EntrepotRoutes::entrepotOf(args), nav, scanner);
    });
}
