/*
 * Describes the stock screens to the shell as one ScreensFace: a callback that registers the
 * product, stock and warehouse routes, and two drawer entries, each tied to a user action and the
 * route it opens.
 */
#include "stock/ui/stock_screens.h"

#include "stock/ui/entrepot_ui_routes.h"
#include "stock/ui/mouvement_journal_page.h"
#include "stock/ui/produit_detail_page.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"

namespace {
using F = DrawerMenuFeature;
using A = UserAction;
namespace R = ModuleRoutes;
namespace I = ShellIcons;
}  // namespace

ScreensFace stockScreens(StockSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner) {
    // The callback copies sources but refers to toasts and scanner, so both must outlive it.
    return {QStringLiteral("stock"),
            [sources, &toasts, scanner] {
                registerProduitDetailRoutes(sources, toasts);
                registerStockRoutes(sources, toasts, scanner);
                registerWarehouseRoutes(sources, toasts, scanner);
            },
            {{14, F::warehouses, {QStringLiteral("warehouses")}, I::warehouses, A::voirStockEntrepot, DrawerOpen::pushForShop, R::entrepots, true},
             {17, F::stockMovement, {QStringLiteral("stock_movement")}, I::stockMovement, A::consulterLesMouvements, DrawerOpen::push,
              R::mouvementsStock, false}},
            {}};
}
