#pragma once

#include "cash/cash_device.h"
#include "checkout/cash_register_flow.h"
#include "checkout/checkout_page_context.h"

#include <memory>

class ToastCenter;

// The cash-register checkpoint over the till, its sheets and questions shown in the window. The
// application's wiring builds the one flow it hands to the shell, the selling screen, the
// checkout and the free invoice.
std::shared_ptr<CashRegisterFlow> windowCashRegisterFlow(CashDevice device, ToastCenter& toasts);

// The payment screen.
void registerCheckoutRoutes(CheckoutPageContext context, ToastCenter& toasts);
