/*
 * Hooks the truck screens up to the route table. The dashboard's builder can refuse to open by
 * returning null, the list takes its shop from typed arguments, and the detail page and both forms
 * register themselves with the same sources and toasts.
 */
#include "trucks/ui/trucks_routes.h"

#include "foundation/navigator.h"
#include "session/session_user_source.h"
#include "shell/drawer_menu_config.h"
#include "shell/shell_routes.h"
#include "shell/shell_session_host.h"
#include "trucks/camions_list_args.h"
#include "trucks/truck_rights.h"
#include "trucks/ui/camion_detail_page.h"
#include "trucks/ui/camion_form_page.h"
#include "trucks/ui/camion_operation_form_page.h"
#include "trucks/ui/camions_dashboard_page.h"
#include "trucks/ui/camions_list_page.h"
#include "ui/route_table.h"

void registerTrucksRoutes(TruckSources sources, ToastCenter& toasts) {
    // The builders may run long after this function has returned, so they capture the sources by
    // value; a reference to the parameter would dangle.
    RouteTable::add(ModuleRoutes::camionsDashboard, [sources](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        // The drawer shows the entry only so; any other way in is refused too.
        if (!shop || !TruckRights::may(sources.session, UserAction::consulterCamions) ||
            !DrawerMenuConfig::isCamionsModuleEnabled(shellSessionOf(nav), shop))
            return nullptr;
        // The test above has returned for an empty shop, so it can be dereferenced here.
        return new CamionsDashboardPage(sources, *shop, args.value(ModuleArgs::withDrawer).toBool(), nav);
    });
    RoutePages<CamionsListArgs>::add(
        [sources](const CamionsListArgs& args, Navigator& nav) -> QWidget* { return new CamionsListPage(sources, args.shop, nav); });
    registerCamionDetailPage(sources, toasts);
    registerCamionFormScreen(sources, toasts);
    registerCamionOperationFormScreen(sources, toasts);
}
