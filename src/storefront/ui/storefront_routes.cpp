#include "storefront/ui/storefront_routes.h"

#include "foundation/navigator.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "storefront/ui/publish_products_page.h"
#include "ui/route_table.h"

void registerStorefrontRoutes(StorefrontUiSources sources) {
    RouteTable::add(ModuleRoutes::storefrontPublish, [sources](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        return new PublishProductsPage(sources, *shop, nav);
    });
}
