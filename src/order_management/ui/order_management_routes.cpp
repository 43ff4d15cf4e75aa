/*
 * Ties the order route to the widget that serves it. On each opening the registered builder reads
 * the route's arguments: when they parse it makes a CommandePage, otherwise an explanatory frame
 * with the same route name.
 */
#include "order_management/ui/order_management_routes.h"

#include "foundation/app_translations.h"
#include "order_management/ui/commande_page.h"
#include "shell/drawer_menu_config.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"
#include "shell/shell_session_host.h"
#include "shell/ui/module_page_frame.h"
#include "ui/module_page_ui.h"
#include "ui/route_table.h"

namespace {

// Without a readable shop there is no list to show: the order screen's frame says why and where
// to choose one.
QWidget* withoutShop(const docdb::Map& map, Navigator& nav) {
    ModulePageSetup setup;
    // The pro-forma flag decides first; the menu mode's choice between orders and invoices matters
    // just for the ordinary list.
    if (map.value(ModuleArgs::proFormat).toBool()) setup.title = AppTranslations::tr(QStringLiteral("proforma_invoices"));
    else
        setup.title = AppTranslations::tr(DrawerMenuConfig::menuMode(shellSessionOf(nav)).ordersWording() ? QStringLiteral("orders")
                                                                                                         : QStringLiteral("invoices"));
    setup.withDrawer = map.value(ModuleArgs::withDrawer).toBool();
    setup.tabIndex = 2;
    QWidget* content = ModulePageUi::emptyState(ShellIcons::shops, AppTranslations::tr(QStringLiteral("orders_without_shop_title")),
                                                nullptr, AppTranslations::tr(QStringLiteral("orders_without_shop_text")));
    content->setObjectName(QStringLiteral("ordersWithoutShop"));
    auto* frame = new ModulePageFrame(nav, setup, content);
    // The same name the builder is registered under, so this frame carries the order screen's
    // route.
    frame->setProperty("route", ModuleRoutes::commandes);
    return frame;
}

}  // namespace

void registerOrderManagementRoutes(CommandePageSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner) {
    // sources is copied into the builder, while toasts is held by reference and scanner as a bare
    // pointer. Both must outlive the registered route, since they are used each time it opens.
    RouteTable::add(ModuleRoutes::commandes, [sources, &toasts, scanner](const docdb::Map& map, Navigator& nav) -> QWidget* {
        const std::optional<CommandePageArgs> args = CommandePageArgs::fromMap(map);
        if (!args) return withoutShop(map, nav);
        return new CommandePage(sources, toasts, *args, nav, scanner);
    });
}
