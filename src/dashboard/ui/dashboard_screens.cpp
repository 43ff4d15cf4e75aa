/*
 * Describes the dashboard to the shell as one value: its name, a deferred call that registers its
 * route, one drawer entry and one bottom bar tab. The toast center is held by reference, so it
 * must outlive that call.
 */
#include "dashboard/ui/dashboard_screens.h"

#include "dashboard/ui/dashboard_routes.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"

namespace {
using F = DrawerMenuFeature;
using A = UserAction;
namespace R = ModuleRoutes;
namespace I = ShellIcons;
}  // namespace

ScreensFace dashboardScreens(DashboardSources sources, ToastCenter& toasts) {
    return {QStringLiteral("dashboard"),
            [sources, &toasts] { registerDashboardRoutes(sources, toasts); },
            {{1, F::dashboard, {QStringLiteral("dashboard")}, I::dashboard, std::nullopt, DrawerOpen::replaceWithDashboard, R::dashboard, false}},
            {{0, {QStringLiteral("dashboard")}, I::dashboard, std::nullopt}}};
}
