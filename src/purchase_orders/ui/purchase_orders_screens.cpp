/*
 * Describes the purchase-order module to the shell: its name, a function that registers its
 * screens, and its drawer entry. The form, payment and reception screens are registered through
 * their own functions, while the order list is added to the route table with a factory that reads
 * its shop from the route's arguments.
 */
#include "purchase_orders/ui/purchase_orders_screens.h"

#include "purchase_orders/ui/bon_commande_form_page.h"
#include "purchase_orders/ui/bon_commande_page.h"
#include "purchase_orders/ui/bon_commande_paiement_form.h"
#include "purchase_orders/ui/bon_commande_reception_page.h"
#include "session/session_user_source.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

namespace {
using POF = DrawerMenuFeature;
namespace POR = ModuleRoutes;
}  // namespace

ScreensFace purchaseOrdersScreens(PurchaseOrderSources sources, PrintSources print, InternetProbe& internet, ToastCenter& toasts) {
    // Nothing is registered until this function is called. It copies the sources but holds the
    // probe and toasts by reference, so both must outlive the registered screens.
    return {QStringLiteral("purchase_orders"),
            [sources, print, &internet, &toasts] {
                registerBonCommandeFormScreen(sources, internet, toasts);
                registerBonCommandePaiementScreen(sources.suppliers(), internet, toasts);
                registerBonCommandeReceptionScreen(sources, toasts);
                RouteTable::add(POR::bonsCommande, [sources, print, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
                    // Arguments without a shop give no page, just like a missing right.
                    const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
                    // The drawer shows the entry only with the right; any other way in is refused too.
                    if (!shop || !sources.session.can(UserAction::voirBonCommande)) return nullptr;
                    return new BonCommandePage(sources, print, *shop, args.value(ModuleArgs::withDrawer).toBool(), nav, toasts);
                });
            },
            {{16, POF::purchaseOrders, {QStringLiteral("purchase_orders")}, ShellIcons::purchaseOrders, UserAction::voirBonCommande,
              DrawerOpen::pushForShop, POR::bonsCommande, true}},
            {}};
}
