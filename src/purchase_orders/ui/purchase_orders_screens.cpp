#include "purchase_orders/ui/purchase_orders_screens.h"

ScreensFace purchaseOrdersScreens(PurchaseOrderSources sources, PrintSources print, ToastCenter& toasts) {
    (void)sources;
    (void)print;
    (void)toasts;
    return {QStringLiteral("purchase_orders"), [] {}, {}, {}};
}
