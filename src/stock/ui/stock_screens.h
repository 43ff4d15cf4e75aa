#pragma once

#include "stock/stock_sources.h"
#include "shell/screens_face.h"

class BarcodeWedgeFilter;
class ToastCenter;

// A product's stock detail, the movement journal and the warehouses: the drawer's warehouses
// and stock movements.
ScreensFace stockScreens(StockSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner);
