#include "checkout/ui/paiement_screen.h"

#include "checkout/checkout_args.h"
#include "checkout/ui/paiement_page.h"
#include "foundation/navigator.h"

namespace PaiementScreen {

void registerScreen(CashDevice device) {
    ScreenPages<CheckoutScreen>::add([device](const CheckoutArgs& args, Navigator& nav, ScreenPages<CheckoutScreen>::Answer answer) -> QWidget* {
        return new PaiementPage(device, args, nav, [answer](const CheckoutResult& r) { answer(r); });
    });
}

}  // namespace PaiementScreen
