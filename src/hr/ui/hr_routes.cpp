#include "hr/ui/hr_routes.h"

#include "foundation/navigator.h"
#include "hr/ui/employer_form_page.h"
#include "hr/ui/employer_picker_page.h"
#include "hr/ui/employes_page.h"
#include "hr/ui/pointage_device_form_page.h"
#include "hr/ui/pointage_devices_page.h"
#include "hr/ui/rh_hub_page.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

void registerHrRoutes(HrUiSources sources) {
    registerEmployerFormScreen(sources);
    registerEmployerPickerScreen(sources.hr);
    registerPointageDeviceFormScreen(sources);
    // The drawer shows the entry only with the right; any other way in is refused too.
    RouteTable::add(ModuleRoutes::rhDashboard, [sources](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop || !sources.hr.session.can(UserAction::consulterLesEmployes)) return nullptr;
        return new RhHubPage(sources.hr.session, *shop, args.value(ModuleArgs::withDrawer).toBool(), nav);
    });
    RoutePages<EmployesPageArgs>::add([sources](const EmployesPageArgs& args, Navigator& nav) -> QWidget* {
        if (!sources.hr.session.can(UserAction::consulterLesEmployes)) return nullptr;
        return new EmployesPage(sources, args.shop, nav);
    });
    // Every user of the company sees the terminals; who manages time entries changes them.
    RoutePages<PointageDevicesPageArgs>::add([sources](const PointageDevicesPageArgs& args, Navigator& nav) -> QWidget* {
        if (!sources.hr.session.can(UserAction::consulterLesEmployes) && !sources.hr.session.can(UserAction::gererPointages) &&
            !sources.hr.session.can(UserAction::pointerSelf))
            return nullptr;
        return new PointageDevicesPage(sources, args.shop, nav);
    });
}
