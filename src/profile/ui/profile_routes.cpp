/*
 * Puts a page builder in the route table; the builder copies sources and sms but holds toasts by
 * reference, so toasts must outlive the route.
 */
#include "profile/ui/profile_routes.h"

#include "profile/ui/profil_page.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

void registerProfileRoutes(std::function<ProfilPageSources()> sources, SmsReportService sms, ToastCenter& toasts) {
    RouteTable::add(ModuleRoutes::profil, [sources, sms, &toasts](const docdb::Map&, Navigator& nav) -> QWidget* {
        return new ProfilPage(nav, sources(), sms, toasts);
    });
}
