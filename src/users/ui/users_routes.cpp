#include "users/ui/users_routes.h"

#include "foundation/navigator.h"
#include "session/utilisateur.h"
#include "shell/shell_routes.h"
#include "users/ui/role_permission_page.h"
#include "users/ui/utilisateur_page.h"
#include "ui/route_table.h"

#include <QLabel>

void registerUsersRoutes(docdb::Database db, WriteGuardService& guard) {
    RouteTable::add(ModuleRoutes::utilisateurs, [db, &guard](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        const std::optional<Utilisateur> me = Utilisateur::auth();
        if (!shop || !me) return nullptr;
        UsersService::Deps deps;
        deps.credit = UsersService::CreditWrite{db, LedgerCommitter(guard)};
        return new UtilisateurPage(*shop, *me, nav, std::move(deps));
    });
    RouteTable::add(ModuleRoutes::rolePermissions, [](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        const std::optional<Utilisateur> me = Utilisateur::auth();
        if (!shop || !me) return nullptr;
        return new RolePermissionPage(*shop, *me, nav);
    });
}
