#pragma once

class BottomSheet;
class QWidget;

// The inventories page's usage guide: what the page offers, section by section.
namespace InventaireGuide {
BottomSheet* show(QWidget* host);
}
