#include "real_estate/ui/immo_dashboard_routes.h"

#include "foundation/navigator.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/ui/immo_alertes_page.h"
#include "real_estate/ui/immo_routes.h"

void registerImmoDashboardRoutes(ImmoUiSources sources) {
    // The alerts show payments and send reminders: the payments' right, whoever opens them.
    RoutePages<ImmoAlertesPageArgs>::add([sources](const ImmoAlertesPageArgs& args, Navigator& nav) -> QWidget* {
        if (!ImmoPermissions(sources.immo.session).canConsultTransactions()) return nullptr;
        return new ImmoAlertesPage(sources, args.shop, nav);
    });
}
