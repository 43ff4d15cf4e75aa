/*
 * Registers a page builder in the route table; each opening reads the shop from the route's
 * arguments and makes a new page for it.
 */
#include "storefront/ui/boutique_livreurs_routes.h"

#include "foundation/navigator.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "storefront/ui/boutique_livreurs_page.h"
#include "ui/route_table.h"

void registerBoutiqueLivreursRoutes(CashDevice till, ToastCenter& toasts, ShopSettingsService* settings) {
    // The builder keeps its own copy of the till, but only a reference to the toasts and a bare
    // pointer to the settings, so both must live as long as the route can be opened.
    RouteTable::add(ModuleRoutes::boutiqueLivreurs, [till, &toasts, settings](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        // Arguments without a readable shop give no page rather than one for an empty shop.
        if (!shop) return nullptr;
        return new BoutiqueLivreursPage(till, *shop, toasts, nav, settings);
    });
}
