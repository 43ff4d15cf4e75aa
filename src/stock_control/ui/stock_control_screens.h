#pragma once

#include "shell/screens_face.h"
#include "stock/stock_sources.h"
#include "stock_control/retour_defectueux_sources.h"
#include "stock_control/stock_control_sources.h"

class BarcodeWedgeFilter;
class ToastCenter;

// The stock-control screens: the shop transfers' page, which the product list's transfer icon
// opens for its shop, with its detail sheet and creation wizard; the drawer's inventories page
// with its typed form, its scan sheet (the wedge reader's codes through scanner) and the count's
// sheet; the defective-return sheet the order screen opens on an order, and the returns page of
// its report actions.
ScreensFace stockControlScreens(StockControlSources sources, StockSources stock, ToastCenter& toasts, RetourDefectueuxSources returns,
                                BarcodeWedgeFilter* scanner = nullptr);
