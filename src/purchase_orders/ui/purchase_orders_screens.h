#pragma once

#include "printing/tickets/print_sources.h"
#include "purchase_orders/purchase_order_sources.h"
#include "shell/screens_face.h"

class InternetProbe;
class ToastCenter;

// The purchase-order screens: the drawer's "Bons de commande" and the sheets it opens; the
// forms ask internet before they save.
ScreensFace purchaseOrdersScreens(PurchaseOrderSources sources, PrintSources print, InternetProbe& internet, ToastCenter& toasts);
