#pragma once

class BottomSheet;
class CommandePageState;
class QWidget;

// The order filters' sheet: every filter on a phone; on the desktop (remainingOnly) only the
// product picker, the shop kind's field and the online-orders field, which the toolbar lacks.
// Each change goes through the screen's updateOrderFilters, which redraws the open sheet.
namespace CommandeFilterSheet {
BottomSheet* open(CommandePageState& state, bool remainingOnly, QWidget* host);
}  // namespace CommandeFilterSheet
