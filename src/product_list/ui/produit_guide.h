#pragma once

class BottomSheet;
class QWidget;

// The product list's usage guide: a scrolling sheet, 70 % of the window tall.
namespace ProduitGuide {
BottomSheet* show(QWidget* host);
}  // namespace ProduitGuide
