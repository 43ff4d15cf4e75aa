/*
 * Ties the supplier directory to its route and describes the drawer entry that leads there; both
 * name the same route and the same right.
 */
#include "suppliers/ui/fournisseur_page_route.h"

#include "session/session_user_source.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"
#include "suppliers/ui/fournisseur_page.h"
#include "ui/route_table.h"

void registerFournisseurPageRoute(SupplierSources sources, ToastCenter& toasts) {
    // sources is copied into the factory, but toasts is kept by reference and has to outlive the
    // route table's use of it. A null result means that no page is built.
    RouteTable::add(ModuleRoutes::fournisseurs, [sources, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        // The drawer shows the entry only with the right; any other way in is refused too.
        if (!shop || !sources.session.can(UserAction::voirFournisseur)) return nullptr;
        return new FournisseurPage(sources, *shop, args.value(ModuleArgs::withDrawer).toBool(), nav, toasts);
    });
}

DrawerItem fournisseurPageDrawerEntry() {
    return DrawerItem{15, DrawerMenuFeature::suppliers, {QStringLiteral("suppliers")}, ShellIcons::suppliers, UserAction::voirFournisseur,
                      DrawerOpen::pushForShop, ModuleRoutes::fournisseurs, true};
}
