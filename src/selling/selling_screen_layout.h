#pragma once

#include "selling/selling_types.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QString>

#include <optional>

// The selling screen's arrangement and its order buttons, by window size, role and shop kind.
namespace SellingScreenLayout {

enum class Arrangement { desktop, tablet, mobile };
// At least 1100 wide: desktop; at least 600: tablet; narrower: mobile.
Arrangement arrangementFor(double width);
// The catalogue's and the cart panel's shares of the row; none on mobile.
struct Shares {
    int catalogue = 0;
    int cart = 0;
};
Shares sharesFor(Arrangement a);

// One order button: its translation key, whether it is upper-cased, and whether it presses as
// a pro-forma.
struct OrderButton {
    QString key;
    bool proformat = false;
    bool upper = true;
};
struct OrderButtons {
    std::optional<OrderButton> primary;
    std::optional<OrderButton> secondary;
    int count() const { return (primary ? 1 : 0) + (secondary ? 1 : 0); }
};
// The cart panel's buttons: a "Serveur" only SAVE, a "Commerciale" only the secondary
// button, anyone else PAY and the secondary button.
OrderButtons cartButtons(const std::optional<Utilisateur>& user, const Boutique& shop);
// The mobile arrangement's full-width buttons. A "Commerciale" gets the secondary label, pressed
// as in the cart panel (a pro-forma), never a real sale under the pro-forma's label.
OrderButtons mobileButtons(const std::optional<Utilisateur>& user, const Boutique& shop);
// The secondary label: "save" in a hospitality shop, "pressing_deposit_ticket" in a pressing
// shop, "order_form" for a "Commerciale", else "proforma".
QString secondaryKey(const std::optional<Utilisateur>& user, const Boutique& shop);
// Two buttons sit side by side in the wide panel only below 700 high.
inline bool sideBySide(int buttons, int windowHeight) { return buttons == 2 && windowHeight < 700; }

// The cart badge: hidden for an empty cart, else the number of lines.
inline std::optional<QString> cartBadge(int lines) {
    if (lines <= 0) return std::nullopt;
    return QString::number(lines);
}
// The view switch: grid becomes table, anything else grid.
inline ProduitViewMode toggled(ProduitViewMode mode) {
    return mode == ProduitViewMode::grid ? ProduitViewMode::table : ProduitViewMode::grid;
}

}  // namespace SellingScreenLayout
