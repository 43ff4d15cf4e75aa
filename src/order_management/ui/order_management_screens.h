#pragma once

#include "order_management/commande_page_state.h"
#include "shell/screens_face.h"

class BarcodeWedgeFilter;
class ToastCenter;

// The order screen: the drawer's invoices (orders, where the shop speaks of orders) and
// pro-forma invoices (neither in a preparing shop nor for a waiter), and the invoices' tab.
ScreensFace orderManagementScreens(CommandePageSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner);
