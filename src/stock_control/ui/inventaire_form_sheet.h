#pragma once

#include "session/boutique.h"
#include "stock/stock_sources.h"

#include <functional>

class BarcodeWedgeFilter;
class BottomSheet;
class InventaireFormState;
class InventairePageState;
class QWidget;
class ToastCenter;

// The typed count's two sheets over InventaireFormState: the place, the products and the note,
// then the counts per product or per packaging, saved through the page's state.
namespace InventaireFormSheet {

struct Context {
    StockSources stock;  // the product picker's
    ToastCenter& toasts;
    InventairePageState& page;
    BarcodeWedgeFilter* scanner = nullptr;  // scans pick products in the picker
    std::function<void()> openScan;         // the scan icon; none hides it
};

// The first sheet for the page's shop, its warehouses loading.
BottomSheet* openChoice(const Context& context, QWidget* host);
// The second sheet over a state whose "next" went through; the sheet takes the state.
BottomSheet* openQuantities(const Context& context, InventaireFormState* state, QWidget* host);

}  // namespace InventaireFormSheet
