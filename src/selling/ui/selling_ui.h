#pragma once

#include "selling/selling_controller.h"

class QWidget;

class BarcodeWedgeFilter;
class CashRegisterFlow;
class SellingEntry;
class ToastCenter;

namespace platform {
class Clock;
}

// The selling area's pages. Called once by the application's wiring with the application's
// pieces and what the selling screen is given of other areas; the selling screen takes scans
// from scanner and shows its notices in toasts; a resumed draft goes back to selling through
// entry.
void registerSellingRoutes(SellingContext context, SellingNeighbours neighbours, ToastCenter& toasts,
                           std::shared_ptr<SellingEntry> entry, BarcodeWedgeFilter* scanner = nullptr);
// The checkout's cash-register flow (its till taking the payment modal's payments), keypad
// sheet, payment modal and payment entry (dated by clock) as the selling screen's checkout
// ports, shown in the application's window.
CheckoutPorts windowCheckoutPorts(platform::Clock& clock, ToastCenter& toasts, std::shared_ptr<CashRegisterFlow> flow);

namespace SellingScreenViews {
// The after-sale print sheet and the wait before it (on clock, which outlives the page), shown
// over host's window.
void addPrintSheet(SellingScreenHooks& hooks, platform::Clock& clock, QWidget* host,
                   std::shared_ptr<PrintingServices> printing);
}  // namespace SellingScreenViews
