#pragma once

#include "checkout/checkout_page_context.h"

class ToastCenter;

// The checkout page as the screen CheckoutScreen (checkout/checkout_args.h), opened with
// nav.open<CheckoutScreen>(args) by the selling screen and the drafts list.
namespace PaiementScreen {
// Registers the page (called by registerCheckoutRoutes()).
void registerScreen(CheckoutPageContext context, ToastCenter& toasts);
}  // namespace PaiementScreen
