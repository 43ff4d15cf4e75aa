#pragma once

#include "stock/stock_sources.h"

class BarcodeWedgeFilter;

// The warehouses screen (the shell's "entrepots" route, replacing its placeholder) and the
// pages it opens; the stock-in and transfer wizards take scans from scanner.
void registerWarehouseRoutes(StockSources sources, BarcodeWedgeFilter* scanner = nullptr);
