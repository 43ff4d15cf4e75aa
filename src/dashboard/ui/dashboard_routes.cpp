/*
 * Puts the dashboard's page factory in the route table, first making sure of a summary cache that
 * every page it creates will share.
 */
#include "dashboard/ui/dashboard_routes.h"

#include "dashboard/ui/dashbord_page.h"
#include "foundation/navigator.h"
#include "ui/route_table.h"

void registerDashboardRoutes(DashboardSources sources, ToastCenter& toasts) {
    if (!sources.cache) sources.cache = std::make_shared<DashboardSummaryCache>(sources.clock);
    RouteTable::add(ShellRoutes::dashboard,
                    [sources, &toasts](const docdb::Map&, Navigator& nav) { return new DashbordPage(nav, sources, toasts); });
}
