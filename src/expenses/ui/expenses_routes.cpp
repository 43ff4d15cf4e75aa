/*
 * Passes the till, the archive reader and the file storage on to the expenses screen's own
 * registration, then adds the factory for the expense types page.
 */
#include "expenses/ui/expenses_routes.h"

#include "cash/cash_device.h"
#include "expenses/ui/depense_page.h"
#include "expenses/ui/type_mouvement_cash_page.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

void registerExpensesRoutes(const CashDevice& till, ProduitImageLoader& images, ToastCenter& toasts, FilePicker& picker,
                            CurrencyArchiveSupport::RowsLoader archiveRows, platform::FileStorage* files) {
    registerDepensePageRoute(DepensePageSources{till, std::move(archiveRows), files}, images, toasts, picker);
    // The factory keeps its own copy of the till but only a reference to the toasts, which must
    // outlive the route.
    RouteTable::add(ModuleRoutes::typeMouvementCash, [till, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        // Arguments without a shop yield no page.
        if (!shop) return nullptr;
        return new TypeMouvementCashPage(till, *shop, toasts, nav);
    });
}
