/*
 * Registers the builders of the two floor screens, each of which needs a shop in the route's
 * arguments and gives null without one.
 */
#include "restaurant/ui/floor_routes.h"

#include "restaurant/ui/reservation_page.h"
#include "restaurant/ui/section_page.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

void registerFloorRoutes(FloorScreenSources sources, ToastCenter& toasts) {
    // The closure keeps its own copy of sources but only a reference to toasts, which must outlive
    // the route's use.
    RouteTable::add(ModuleRoutes::sectionsTables, [sources, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        return new SectionPage(nav, sources, toasts, *shop);
    });
    RouteTable::add(ModuleRoutes::reservations, [sources, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        return new ReservationPage(nav, sources, toasts, *shop);
    });
}
