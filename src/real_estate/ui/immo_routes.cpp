/*
 * Makes the real-estate screens known to the navigator in one call. The dashboard, reached by a
 * named route with a map of arguments, is registered here; the rest is left to the registration
 * functions of the pages, which all receive the same sources.
 */
#include "real_estate/ui/immo_routes.h"

#include "foundation/navigator.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/ui/immo_contrats_page.h"
#include "real_estate/ui/immo_dashboard_routes.h"
#include "real_estate/ui/immo_contrat_sheet_page.h"
#include "real_estate/ui/immo_bien_screens.h"
#include "real_estate/ui/immo_biens_page.h"
#include "real_estate/ui/immo_acteurs_page.h"
#include "real_estate/ui/immo_paiement_form_page.h"
#include "real_estate/ui/immo_paiements_routes.h"
#include "real_estate/ui/immobilier_dashboard_page.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

void registerRealEstateRoutes(ImmoUiSources sources) {
    // The drawer shows the entry only with the right; any other way in is refused too.
    RouteTable::add(ModuleRoutes::immobilierDashboard, [sources](const docdb::Map& args, Navigator& nav) -> QWidget* {
        // The map may hold no shop, so that is tested before shop is dereferenced. A missing shop
        // and a missing right end alike, with no page.
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop || !ImmoPermissions(sources.immo.session).canConsultBiens()) return nullptr;
        return new ImmobilierDashboardPage(sources, *shop, nav);
    });
    registerImmoContratScreens(sources);
    registerImmoContratSheetScreen(sources);
    registerImmoBienScreens(sources);
    registerImmoPaiementScreens(sources);
    registerImmoBiensScreens(sources);
    registerImmoPaiementsPages(sources);
    registerImmoActeurScreens(sources);
    registerImmoDashboardRoutes(sources);
}
