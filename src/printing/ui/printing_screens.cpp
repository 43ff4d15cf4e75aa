/*
 * Describes the printing area to the shell as a single ScreensFace: a name, a callback that
 * registers the device settings route, and a drawer entry that pushes this route with its tab
 * argument set to printers.
 */
#include "printing/ui/printing_screens.h"

#include "printing/ui/parametre_page.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"

namespace {
using F = DrawerMenuFeature;
using A = UserAction;
namespace R = ModuleRoutes;
namespace I = ShellIcons;
}  // namespace

ScreensFace printingScreens(PrintersPageSources sources, ToastCenter& toasts, std::vector<PrintersPageCard> cards,
                            BarcodeWedgeFilter* scanner) {
    // The callback holds its own copies of sources and cards, but toasts by reference and scanner
    // by pointer, so those two must outlive it.
    return {QStringLiteral("printing"),
            [sources, &toasts, cards, scanner] { registerDeviceSettingsRoute(sources, toasts, cards, scanner); },
            {{22, F::printers, {QStringLiteral("printers")}, I::printers, A::imprimante, DrawerOpen::push, R::parametres, false,
              {{QStringLiteral("tab"), QStringLiteral("printers")}}}},
            {}};
}
