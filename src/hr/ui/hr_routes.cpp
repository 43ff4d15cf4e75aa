#include "hr/ui/hr_routes.h"

#include "foundation/navigator.h"
#include "hr/ui/absence_form_page.h"
#include "hr/ui/absences_page.h"
#include "hr/ui/conge_form_page.h"
#include "hr/ui/conges_page.h"
#include "hr/ui/employer_form_page.h"
#include "hr/ui/employer_picker_page.h"
#include "hr/ui/employes_page.h"
#include "hr/ui/prime_form_page.h"
#include "hr/ui/primes_page.h"
#include "hr/ui/rh_hub_page.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

void registerHrRoutes(HrUiSources sources) {
    registerEmployerFormScreen(sources);
    registerEmployerPickerScreen(sources.hr);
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
    // The request pages check no right of their own: the hub shows each entry with its right.
    registerAbsenceFormScreen(sources);
    registerCongeFormScreen(sources);
    registerPrimeFormScreen(sources);
    RoutePages<AbsencesPageArgs>::add(
        [sources](const AbsencesPageArgs& args, Navigator& nav) -> QWidget* { return new AbsencesPage(sources, args.shop, nav); });
    RoutePages<CongesPageArgs>::add(
        [sources](const CongesPageArgs& args, Navigator& nav) -> QWidget* { return new CongesPage(sources, args.shop, nav); });
    RoutePages<PrimesPageArgs>::add(
        [sources](const PrimesPageArgs& args, Navigator& nav) -> QWidget* { return new PrimesPage(sources, args.shop, nav); });
}
