#pragma once

#include "stock/stock_sources.h"

class BarcodeWedgeFilter;
class ToastCenter;

// The warehouses screen (the shell's "entrepots" route) and the
// pages it opens; the stock-in and transfer wizards take scans from scanner.
void registerWarehouseRoutes(StockSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner = nullptr);
