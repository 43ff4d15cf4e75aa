/*
 * Describes the selling area to the shell: a name, a function that registers its routes, one
 * drawer entry and one tab, both with the same label, icon and user action.
 */
#include "selling/ui/selling_screens.h"

#include "selling/ui/selling_ui.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"

namespace {
using F = DrawerMenuFeature;
using A = UserAction;
namespace R = ModuleRoutes;
namespace I = ShellIcons;
}  // namespace

ScreensFace sellingScreens(SellingContext context, SellingNeighbours neighbours, ToastCenter& toasts,
                           std::shared_ptr<SellingEntry> entry, BarcodeWedgeFilter* scanner) {
    const MenuLabel label{QStringLiteral("cash_register"), QStringLiteral("preparation")};
    // toasts is captured by reference and scanner as a plain pointer, so both must still exist
    // when this function runs.
    return {QStringLiteral("selling"),
            [context, neighbours, &toasts, entry, scanner] { registerSellingRoutes(context, neighbours, toasts, entry, scanner); },
            {{2, F::cashRegister, label, I::cashRegister, A::accederAuPanier, DrawerOpen::cashRegister, R::boutiqueSale, true}},
            {{1, label, I::cashRegister, A::accederAuPanier}}};
}
