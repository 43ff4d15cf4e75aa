#pragma once

#include <QWidget>

class BottomSheet;
class ProduitPageState;

// The product alerts sheet: its counts by section, each tile leading to the list's matching
// stock filter (closing the sheet); "no_product_alerts" alone when every count is 0.
namespace ProduitAlertsSheet {

BottomSheet* show(QWidget* context, ProduitPageState& state);

}  // namespace ProduitAlertsSheet
