#include "checkout/ui/checkout_ui.h"

#include "checkout/ui/cash_register_app_bar_button.h"
#include "checkout/ui/cash_register_sheet.h"
#include "checkout/ui/paiement_screen.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "shell/ui/module_placeholder_page.h"
#include "ui/checkout_sheet.h"
#include "ui/modal_overlay.h"
#include "ui/route_table.h"

std::shared_ptr<CashRegisterFlow> windowCashRegisterFlow(CashDevice device, ToastCenter& toasts) {
    auto presenter = std::make_shared<WindowCashRegisterPresenter>(device, toasts);
    return std::make_shared<CashRegisterFlow>(std::move(device), std::move(presenter));
}

void registerCheckoutRoutes(CheckoutPageContext context, ToastCenter& toasts) {
    PaiementScreen::registerScreen(std::move(context), toasts);
}

void registerSaleEntryPlaceholder(CashDevice device, std::shared_ptr<CashRegisterFlow> flow) {
    RouteTable::add(ModuleRoutes::boutiqueSale, [device, flow](const docdb::Map& args, Navigator& nav) -> QWidget* {
        QWidget* page = ModulePlaceholder::create(ModuleRoutes::boutiqueSale, args, nav);
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        auto* frame = qobject_cast<ModulePageFrame*>(page);
        if (frame && shop && shop->caisse)
            frame->addBarWidget(new CashRegisterAppBarButton(
                device, [flow](Boutique b) { return flow->show(std::move(b), CashRegisterFlow::Mode::Auto); }, *shop,
                CheckoutSheet::mobileWindow(ModalOverlay::hostWindow())));
        return page;
    });
}
