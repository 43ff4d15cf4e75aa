#pragma once

#include "selling/selling_controller.h"

class QWidget;

class BarcodeWedgeFilter;

// The selling area's pages and its ties to the checkout's windows. Called once by the
// application's wiring; the selling screen takes scans from scanner.
void registerSellingRoutes(BarcodeWedgeFilter* scanner = nullptr);
// Puts the checkout's cash-register flow, keypad sheet, payment modal and payment entry behind
// the selling controller's checkout ports. The checkout screen itself stays the stand-in until
// it is built.
void installSellingCheckout();

namespace SellingScreenViews {
// The after-sale print sheet and the wait before it, shown over host's window.
void addPrintSheet(SellingScreenHooks& hooks, QWidget* host);
}  // namespace SellingScreenViews
