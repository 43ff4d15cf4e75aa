#include "stock_control/ui/stock_control_screens.h"

#include "shell/shell_routes.h"
#include "stock_control/ui/retour_defectueux_page.h"
#include "stock_control/ui/retour_defectueux_sheet_page.h"
#include "stock_control/ui/transfert_create_wizard.h"
#include "stock_control/ui/transfert_modern_page.h"
#include "ui/route_table.h"

ScreensFace stockControlScreens(StockControlSources sources, ToastCenter& toasts, RetourDefectueuxSources returns) {
    return {QStringLiteral("stock_control"),
            [sources, &toasts, returns] {
                // The product list's transfer icon opens it for its shop; the page checks no right,
                // its actions ask theirs.
                RouteTable::add(ModuleRoutes::transferts, [sources, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
                    const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
                    if (!shop) return nullptr;
                    return new TransfertModernPage(sources, toasts, *shop, nav, [sources, &toasts](const Boutique& source, QWidget* context) {
                        TransfertCreateWizard::open(sources, toasts, source, context);
                    });
                });
                // The order screen's returns: the sheet on an order, the page of its report actions.
                registerRetourDefectueuxSheet(returns, toasts);
                registerRetourDefectueuxPage(returns, toasts);
            },
            {},
            {}};
}
