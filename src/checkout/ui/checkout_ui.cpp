/*
 * Wires the cash-register flow to its window presenter and registers the payment screen.
 */
#include "checkout/ui/checkout_ui.h"

#include "checkout/ui/cash_register_sheet.h"
#include "checkout/ui/paiement_screen.h"

std::shared_ptr<CashRegisterFlow> windowCashRegisterFlow(CashDevice device, ToastCenter& toasts) {
    // The presenter gets a copy first, because the next line moves device into the flow.
    auto presenter = std::make_shared<WindowCashRegisterPresenter>(device, toasts);
    return std::make_shared<CashRegisterFlow>(std::move(device), std::move(presenter));
}

void registerCheckoutRoutes(CheckoutPageContext context, ToastCenter& toasts) {
    PaiementScreen::registerScreen(std::move(context), toasts);
}
