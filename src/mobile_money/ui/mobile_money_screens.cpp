/*
 * Describes the mobile-money area to the shell: its name, a callback that registers its routes,
 * and one drawer entry whose route is among those the callback registers, so the entry works only
 * once that has run.
 */
#include "mobile_money/ui/mobile_money_screens.h"

#include "mobile_money/ui/boutique_djomy_routes.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"

namespace {
using F = DrawerMenuFeature;
using A = UserAction;
namespace R = ModuleRoutes;
namespace I = ShellIcons;
}  // namespace

ScreensFace mobileMoneyScreens(docdb::Database db, std::shared_ptr<CallableFunctions> callable, ToastCenter& toasts) {
    return {QStringLiteral("mobile_money"),
            [db, callable, &toasts] { registerBoutiqueDjomyRoutes(db, callable, toasts); },
            {{19, F::boutiqueDjomy, {QStringLiteral("boutique_djomy_menu")}, I::djomy, std::nullopt, DrawerOpen::pushForShop, R::boutiqueDjomy,
              false}},
            {}};
}
