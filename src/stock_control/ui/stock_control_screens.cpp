/*
 * Describes the stock-control module to the shell as a name and a function that registers its
 * screens. Running that function adds the transfers and inventories routes, then the sheet and
 * page for defective returns. Each route handler reads the shop from its arguments and builds a
 * page, or returns null to refuse. Pages receive the wizard, the scan sheet and printing as
 * callbacks, so the wiring between them stays here.
 */
#include "stock_control/ui/stock_control_screens.h"

#include "foundation/offline_safe.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "stock_control/inventaire_pdf.h"
#include "stock_control/ui/inventaire_page.h"
#include "stock_control/ui/inventaire_scan_sheet.h"
#include "stock_control/ui/retour_defectueux_page.h"
#include "stock_control/ui/retour_defectueux_sheet_page.h"
#include "stock_control/ui/transfert_create_wizard.h"
#include "stock_control/ui/transfert_modern_page.h"
#include "ui/route_table.h"

ScreensFace stockControlScreens(StockControlSources sources, StockSources stock, ToastCenter& toasts, RetourDefectueuxSources returns,
                                BarcodeWedgeFilter* scanner) {
    // The handlers run long after this function has returned, so the source bundles are captured
    // by copy. toasts is captured by reference and must outlive the registered routes. scanner is
    // a plain pointer that may be null and is passed on as it is.
    return {QStringLiteral("stock_control"),
            [sources, stock, &toasts, returns, scanner] {
                // The product list's transfer icon opens it for its shop; the page checks no right,
                // its actions ask theirs.
                RouteTable::add(ModuleRoutes::transferts, [sources, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
                    const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
                    // Arguments that give no shop open nothing.
                    if (!shop) return nullptr;
                    return new TransfertModernPage(sources, toasts, *shop, nav, [sources, &toasts](const Boutique& source, QWidget* context) {
                        TransfertCreateWizard::open(sources, toasts, source, context);
                    });
                });
                RouteTable::add(ModuleRoutes::inventaires, [sources, stock, &toasts, scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
                    const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
                    // The drawer shows the entry only with the right; any other way in is refused too.
                    if (!shop || !sources.session.can(UserAction::voirInventaire)) return nullptr;
                    InventairePage::Hooks hooks;
                    // The shop parameter is the one the page passes in and hides the outer
                    // optional of the same name. done is moved into the sheet, which reports back
                    // through it.
                    hooks.openScan = [sources, &toasts, scanner](const Boutique& shop, QWidget* context, std::function<void(bool)> done) {
                        InventaireScanSheet::open(sources, toasts, scanner, shop, context, std::move(done));
                    };
                    hooks.print = [stock](const Inventaire& inventaire) {
                        // Printing is started without waiting, so the page stays usable. A failure
                        // goes to the handler labelled "inventory sheet" and not back to the page.
                        runInBackground(InventairePdf::print(stock.db, stock.guard, stock.http, inventaire),
                                        logBackgroundFailure(QStringLiteral("inventory sheet")));
                    };
                    return new InventairePage(sources, stock, toasts, *shop, args.value(ModuleArgs::withDrawer).toBool(), nav, hooks, scanner);
                });
                // The order screen's returns: the sheet on an order, the page of its report actions.
                registerRetourDefectueuxSheet(returns, toasts);
                registerRetourDefectueuxPage(returns, toasts);
            },
            {},
            {}};
}
