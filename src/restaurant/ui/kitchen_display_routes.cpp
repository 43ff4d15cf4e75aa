#include "restaurant/ui/kitchen_display_routes.h"

#include "restaurant/ui/kitchen_display_page.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

void registerKitchenDisplayRoutes(KitchenDisplaySources sources, const SessionUserSource& session) {
    RouteTable::add(ModuleRoutes::kitchenDisplay, [sources, &session](const docdb::Map&, Navigator& nav) -> QWidget* {
        // The drawer shows the entry only with the right; a route pushed by other means is refused too.
        const std::optional<Utilisateur> user = session.user();
        if (!user || !user->can(UserAction::accederEcranCuisine, session.roles())) return nullptr;
        return new KitchenDisplayPage(nav, sources);
    });
}
