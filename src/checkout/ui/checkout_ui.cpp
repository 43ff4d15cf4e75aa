#include "checkout/ui/checkout_ui.h"

#include "checkout/ui/cash_register_app_bar_button.h"
#include "checkout/ui/cash_register_sheet.h"
#include "checkout/ui/paiement_screen.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "shell/ui/module_placeholder_page.h"
#include "ui/checkout_sheet_frame.h"
#include "ui/modal_layer.h"
#include "ui/route_table.h"

void installCheckout(CashDevice device) {
    CashRegisterFlow::install(std::make_shared<WindowCashRegisterPresenter>(std::move(device)));
}

void registerCheckoutRoutes() {
    PaiementScreen::registerScreen();
    // Until the selling screen registers its own page, the placeholder shows the session's pill.
    RouteTable::add(ModuleRoutes::boutiqueSale, [](const docdb::Map& args, Navigator& nav) -> QWidget* {
        QWidget* page = ModulePlaceholder::create(ModuleRoutes::boutiqueSale, args, nav);
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        auto* frame = qobject_cast<ModulePageFrame*>(page);
        if (frame && shop && shop->caisse)
            frame->addBarWidget(new CashRegisterAppBarButton(*shop, CheckoutSheet::mobileWindow(ModalOverlay::hostWindow())));
        return page;
    });
}
