#pragma once

class BottomSheet;
class FournisseurDeviseAffichage;
class QWidget;

// The display-currency chooser of the supplier screens: the shop's currency first, then each
// currency the shop can show amounts in; the current one carries a check. A tap chooses and
// closes; closing otherwise changes nothing.
namespace FournisseurDeviseSheet {

BottomSheet* show(FournisseurDeviseAffichage& devise, QWidget* host);

}  // namespace FournisseurDeviseSheet
