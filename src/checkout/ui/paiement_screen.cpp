#include "checkout/ui/paiement_screen.h"

#include "checkout/checkout_args.h"
#include "checkout/ui/paiement_page.h"
#include "foundation/navigator.h"

namespace PaiementScreen {

void registerScreen() {
    ScreenPages<CheckoutScreen>::add([](const CheckoutArgs& args, Navigator& nav, ScreenPages<CheckoutScreen>::Answer answer) -> QWidget* {
        return new PaiementPage(args, nav, [answer](const CheckoutResult& r) { answer(r); });
    });
}

}  // namespace PaiementScreen
