#pragma once

#include "order_management/commande_page_state.h"

class BarcodeWedgeFilter;
class ToastCenter;

// Registers the order screen under the route "commandes", replacing the placeholder that the
// shell and the notifications area put there (so it is registered after them). Each page is
// built over the sources given, taking the window's keyboard-wedge scans when there is a scanner.
void registerOrderManagementRoutes(CommandePageSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner = nullptr);
