#pragma once

#include "expenses/depense_page_state.h"

#include <functional>

class BottomSheet;
class QWidget;

// The expenses screen's figures: the strip of cards (two rows of two below 1,100 pixels when
// there are four) and the breakdown sheet of the period's expenses by type.
namespace DepenseStatsView {

QWidget* strip(const DepensePageState& state, int windowWidth, bool phone, std::function<void()> onBreakdown);
// One entry per loaded type, each reading its own total when built.
BottomSheet* showBreakdown(DepensePageState& state, QWidget* host);

}  // namespace DepenseStatsView
