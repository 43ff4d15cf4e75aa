/*
 * Describes the expenses screens to the shell as data: a name, a callback that registers the
 * routes, and the drawer and tab entries, which share one icon and one user action.
 */
#include "expenses/ui/expenses_screens.h"

#include "cash/cash_device.h"
#include "expenses/ui/expenses_routes.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"

namespace {
using F = DrawerMenuFeature;
using A = UserAction;
namespace R = ModuleRoutes;
namespace I = ShellIcons;
}  // namespace

ScreensFace expensesScreens(const CashDevice& till, ProduitImageLoader& images, ToastCenter& toasts, FilePicker& picker,
                            CurrencyArchiveSupport::RowsLoader archiveRows, platform::FileStorage* files) {
    // The till and the archive reader are copied into the callback; the images, toasts, picker and
    // files are only referred to, so they must still exist when it runs.
    return {QStringLiteral("expenses"),
            [till, &images, &toasts, &picker, archiveRows, files] { registerExpensesRoutes(till, images, toasts, picker, archiveRows, files); },
            {{8, F::cashMovement, {QStringLiteral("cash_movement")}, I::expenses, A::voirDepenses, DrawerOpen::pushForShop, R::depenses, true}},
            {{4, {QStringLiteral("cash_movement")}, I::expenses, A::voirDepenses}}};
}
