/*
 * Describes the order screen to the shell as data: a name, a callback that registers the route,
 * two drawer entries and one tab.
 */
#include "order_management/ui/order_management_screens.h"

#include "order_management/ui/order_management_routes.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"

namespace {
using F = DrawerMenuFeature;
using A = UserAction;
namespace R = ModuleRoutes;
namespace I = ShellIcons;
}  // namespace

ScreensFace orderManagementScreens(CommandePageSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner) {
    const MenuLabel invoices{QStringLiteral("invoices"), QString(), QStringLiteral("orders")};
    // Both drawer entries open the same route and differ there by the pro_format argument, false
    // for invoices and true for pro-forma. The callback keeps a reference to toasts, which must
    // still exist when it runs.
    return {QStringLiteral("order_management"),
            [sources, &toasts, scanner] { registerOrderManagementRoutes(sources, toasts, scanner); },
            {{3, F::orders, invoices, I::invoices, A::consulterLesVentes, DrawerOpen::pushForShop, R::commandes, true,
              {{QStringLiteral("pro_format"), false}}},
             {4, F::proforma, {QStringLiteral("proforma_invoices")}, I::proforma, A::consulterLesVentes, DrawerOpen::pushForShop,
              R::commandes, true, {{QStringLiteral("pro_format"), true}}, true}},
            {{2, invoices, I::invoices, A::consulterLesVentes}}};
}
