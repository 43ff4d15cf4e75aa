/*
 * Registers how CheckoutScreen is built: each call of the factory makes a new PaiementPage that
 * reports through its own answer callback. The context is copied, while toasts is held by
 * reference and must outlive the registration.
 */
#include "checkout/ui/paiement_screen.h"

#include "checkout/checkout_args.h"
#include "checkout/ui/paiement_page.h"
#include "foundation/navigator.h"

namespace PaiementScreen {

void registerScreen(CheckoutPageContext context, ToastCenter& toasts) {
    ScreenPages<CheckoutScreen>::add([context, &toasts](const CheckoutArgs& args, Navigator& nav, ScreenPages<CheckoutScreen>::Answer answer) -> QWidget* {
        return new PaiementPage(context, toasts, args, nav, [answer](const CheckoutResult& r) { answer(r); });
    });
}

}  // namespace PaiementScreen
