#include "checkout/ui/checkout_ui.h"

#include "checkout/ui/cash_register_sheet.h"

void installCheckout() { CashRegisterFlow::install(std::make_shared<WindowCashRegisterPresenter>()); }
