#pragma once

class BottomSheet;
class QWidget;

// The purchase-order screen's usage guide: a scrolling sheet 80 % of the window tall with one
// card per section (creating, statuses, reception, filters, layouts, printing and sharing).
namespace BonCommandeGuide {
BottomSheet* show(QWidget* host);
}  // namespace BonCommandeGuide
