/*
 * Ties two shell routes to the factories that build their pages. Each factory runs when its route
 * is opened: it reads the shop from the route arguments and the user from the session at that
 * moment, then hands both to a new page.
 */
#include "users/ui/users_routes.h"

#include "foundation/navigator.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "users/ui/role_permission_page.h"
#include "users/ui/utilisateur_page.h"
#include "ui/route_table.h"

#include <QLabel>

void registerUsersRoutes(const SessionUserSource& session, UsersSources sources, WriteGuardService& guard, ToastCenter& toasts,
                         CountryDetector& country) {
    // The session, guard, toasts and country detector are captured by reference and must outlive
    // the registered route, while sources is copied into it.
    RouteTable::add(ModuleRoutes::utilisateurs, [&session, sources, &guard, &toasts, &country](const docdb::Map& args,
                                                                                                Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        const std::optional<Utilisateur> me = session.user();
        // Without a shop in the arguments or a signed-in user, the factory gives back no page.
        if (!shop || !me) return nullptr;
        UsersService::Deps deps;
        deps.credit = UsersService::CreditWrite{sources.db, LedgerCommitter(guard)};
        return new UtilisateurPage(*shop, *me, sources, toasts, country, nav, std::move(deps));
    });
    RouteTable::add(ModuleRoutes::rolePermissions, [&session, sources, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        const std::optional<Utilisateur> me = session.user();
        if (!shop || !me) return nullptr;
        return new RolePermissionPage(*shop, *me, sources.roles, toasts, nav);
    });
}
