#pragma once

#include "cash/cash_device.h"
#include "checkout/checkout_page_context.h"

// Puts the cash-register checkpoint, with its sheets in the window, behind the shell's
// selling entry and cash-session seam. Called once by the application's wiring.
void installCheckout(CashDevice device);

// The selling entry's page carries the cash-register pill in its app bar. Registered after
// the shell's placeholders, which it extends.
void registerCheckoutRoutes(CheckoutPageContext context);
