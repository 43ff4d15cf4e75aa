#pragma once

#include "docdb/value.h"

#include <optional>

class BottomSheet;
class FormState;
class ProduitDetailState;
class QWidget;

// The sale-unit sheet of the product detail screen: a unit's name, prices, quantity and base
// unit. A save that cannot be made keeps the sheet and its values and says why.
namespace SaleUnitSheet {

// edited: the unit to edit, none to add one. The sheet is at most 640 wide and 82% of the
// window high.
BottomSheet* open(ProduitDetailState& state, const std::optional<docdb::Map>& edited, QWidget* host);
// Runs the save as the sheet's button does (tests and the button share it): true when saved.
bool save(ProduitDetailState& state, FormState& form, const std::optional<docdb::Map>& edited);

}  // namespace SaleUnitSheet
