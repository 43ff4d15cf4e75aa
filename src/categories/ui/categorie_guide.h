#pragma once

class BottomSheet;
class QWidget;

// The category page's usage guide: a scrolling sheet, 70 % of the window tall.
namespace CategorieGuide {
BottomSheet* show(QWidget* host);
}  // namespace CategorieGuide
