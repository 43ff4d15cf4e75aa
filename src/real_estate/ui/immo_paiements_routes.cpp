/*
 * Ties two page argument types to builders, so that pushing the arguments makes the matching page.
 * The right is read from the session each time a page is asked for, not once at registration, so a
 * change of user or rights counts from the next opening.
 */
#include "real_estate/ui/immo_paiements_routes.h"

#include "foundation/navigator.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/ui/immo_calendrier_page.h"
#include "real_estate/ui/immo_routes.h"
#include "real_estate/ui/immo_transactions_page.h"

void registerImmoPaiementsPages(ImmoUiSources sources) {
    // Null tells the navigator there is no page to show; the lambda keeps its own copy of sources
    // because it runs long after this function has returned.
    RoutePages<ImmoTransactionsPageArgs>::add([sources](const ImmoTransactionsPageArgs& args, Navigator& nav) -> QWidget* {
        if (!ImmoPermissions(sources.immo.session).canConsultTransactions()) return nullptr;
        return new ImmoTransactionsPage(sources, args.shop, nav);
    });
    // The calendar leads to the payments: it asks the same right, wherever it is opened from.
    RoutePages<ImmoCalendrierPageArgs>::add([sources](const ImmoCalendrierPageArgs& args, Navigator& nav) -> QWidget* {
        if (!ImmoPermissions(sources.immo.session).canConsultTransactions()) return nullptr;
        return new ImmoCalendrierPage(sources, args.shop, nav);
    });
}
