/*
 * Binds the notifications route to a builder that makes a new page on each call.
 */
#include "notifications/ui/notifications_routes.h"

#include "notifications/boutique_notification_service.h"
#include "notifications/ui/notifications_page.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

void registerNotificationRoutes(BoutiqueNotificationService& service) {
    // Captured by reference, so the service must outlive the route.
    RouteTable::add(NotificationRoutes::page, [&service](const docdb::Map& args, Navigator& nav) {
        return new NotificationsPage(service, nav, ModuleArgs::shopOf(args).value_or(Boutique()));
    });
}
