#include "real_estate/ui/immo_routes.h"

#include "foundation/navigator.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/ui/immo_acteurs_page.h"
#include "real_estate/ui/immo_hub_page.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

void registerRealEstateRoutes(ImmoUiSources sources) {
    // The drawer shows the entry only with the right; any other way in is refused too.
    RouteTable::add(ModuleRoutes::immobilierDashboard, [sources](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop || !ImmoPermissions(sources.immo.session).canConsultBiens()) return nullptr;
        return new ImmoHubPage(sources, *shop, nav);
    });
    registerImmoActeurScreens(sources);
}
