#include "checkout/ui/paiement_screen.h"

#include "checkout/checkout_args.h"
#include "checkout/ui/paiement_page.h"
#include "foundation/navigator.h"

namespace PaiementScreen {

void registerScreen(CheckoutPageContext context) {
    ScreenPages<CheckoutScreen>::add([context](const CheckoutArgs& args, Navigator& nav, ScreenPages<CheckoutScreen>::Answer answer) -> QWidget* {
        return new PaiementPage(context, args, nav, [answer](const CheckoutResult& r) { answer(r); });
    });
}

}  // namespace PaiementScreen
