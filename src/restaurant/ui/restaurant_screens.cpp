/*
 * Supplies the shell with the restaurant module's routes and its one drawer entry, the kitchen
 * display; the floor plan's routes are registered here too, without an entry of their own.
 */
#include "restaurant/ui/restaurant_screens.h"

#include "restaurant/ui/floor_routes.h"
#include "restaurant/ui/kitchen_display_routes.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"

namespace {
using F = DrawerMenuFeature;
using A = UserAction;
namespace Routes = ModuleRoutes;
namespace I = ShellIcons;
}  // namespace

ScreensFace restaurantScreens(KitchenDisplaySources kitchen, const SessionUserSource& session, FloorScreenSources floor,
                              ToastCenter& toasts) {
    // The registration closure copies both source bundles but refers to the session and toasts,
    // which must outlive it.
    return {QStringLiteral("restaurant"),
            [kitchen, &session, floor, &toasts] {
                registerKitchenDisplayRoutes(kitchen, session);
                registerFloorRoutes(floor, toasts);
            },
            {{21, F::kitchenDisplay, {QStringLiteral("kitchen_display_menu")}, I::kitchen, A::accederEcranCuisine, DrawerOpen::push,
              Routes::kitchenDisplay, false}},
            {}};
}
