/*
 * Describes the customer screens to the shell as one value: a name, a callback that registers the
 * routes, a drawer entry and a tab entry. Building the value registers nothing; the routes appear
 * when the callback runs. The callback copies its services but refers to the toast center.
 */
#include "customers/ui/customers_screens.h"

#include "cash/cash_device.h"
#include "customers/ui/customers_routes.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"

namespace {
using F = DrawerMenuFeature;
using A = UserAction;
namespace R = ModuleRoutes;
namespace I = ShellIcons;
}  // namespace

ScreensFace customersScreens(const CashDevice& till, PrintSources sources, ClientPageSources clients, ExcelService excel,
                             ToastCenter& toasts, ClientDetailPorts detail) {
    return {QStringLiteral("customers"),
            [till, sources, clients, excel, &toasts, detail] { registerCustomersRoutes(till, sources, clients, excel, toasts, detail); },
            {{9, F::clients, {QStringLiteral("clients")}, I::clients, A::consulterLesClients, DrawerOpen::pushForShop, R::clients, true}},
            {{3, {QStringLiteral("client")}, I::clients, A::consulterLesClients}}};
}
