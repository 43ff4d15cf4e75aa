/*
 * Ties two ways of opening a page to their builders: a route name whose argument map may hold a
 * shop, and a screen type whose arguments already carry one. Each opening builds a new page with
 * its own service over the captured database and callables.
 */
#include "mobile_money/ui/boutique_djomy_routes.h"

#include "mobile_money/boutique_djomy_payouts_screen.h"
#include "mobile_money/ui/boutique_djomy_page.h"
#include "mobile_money/ui/boutique_djomy_payouts_page.h"
#include "session/callable_functions.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

void registerBoutiqueDjomyRoutes(docdb::Database db, std::shared_ptr<CallableFunctions> callable, ToastCenter& toasts) {
    // The builder's shared_ptr copy keeps the callables alive, because the service gets only the
    // dereferenced object.
    RouteTable::add(ModuleRoutes::boutiqueDjomy, [db, callable](const docdb::Map& args, Navigator& nav) -> QWidget* {
        // A shop without an id still opens: the screen says what is missing.
        const Boutique shop = ModuleArgs::shopOf(args).value_or(Boutique());
        return new BoutiqueDjomyPage(nav, BoutiqueDjomyService(db, *callable), shop);
    });
    ScreenPages<BoutiqueDjomyPayoutsScreen>::add(
        [db, callable, &toasts](const BoutiqueDjomyPayoutsScreen::Args& args, Navigator& nav, auto) -> QWidget* {
            return new BoutiqueDjomyPayoutsPage(nav, BoutiqueDjomyService(db, *callable), args.shop, toasts);
        });
}
