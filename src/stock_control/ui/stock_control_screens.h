#pragma once

#include "shell/screens_face.h"
#include "stock_control/retour_defectueux_sources.h"
#include "stock_control/stock_control_sources.h"

class ToastCenter;

// The stock-control screens: the shop transfers' page, which the product list's transfer icon
// opens for its shop, with its detail sheet and creation wizard; the defective-return sheet the
// order screen opens on an order, and the returns page of its report actions.
ScreensFace stockControlScreens(StockControlSources sources, ToastCenter& toasts, RetourDefectueuxSources returns);
