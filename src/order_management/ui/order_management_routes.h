#pragma once

#include "order_management/commande_page_state.h"

class BarcodeWedgeFilter;
class ToastCenter;

// Registers the order screen under the route "commandes". Each page is built over the sources
// given, taking the window's keyboard-wedge scans when there is a scanner; opened without a
// readable shop, the screen says so.
void registerOrderManagementRoutes(CommandePageSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner = nullptr);
