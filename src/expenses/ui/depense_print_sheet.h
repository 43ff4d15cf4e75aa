#pragma once

#include "expenses/depense_page_state.h"

#include <vector>

class BottomSheet;
class QWidget;

// The expenses screen's print options: a sheet of 90 % of the window's height with one row per
// option and the cancel button.
namespace DepensePrintSheet {

// Closes with the chosen option's index, with nothing when cancelled or dismissed.
BottomSheet* show(QWidget* host, const std::vector<DepensePageState::PrintOption>& options);

}  // namespace DepensePrintSheet
