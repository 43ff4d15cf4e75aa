#pragma once

#include "session/boutique.h"

#include <QString>

class Utilisateur;

// What the shops page shows of each shop, without widgets.
namespace BoutiqueListRules {

// The favourite shop's star, as 0xAARRGGBB.
inline constexpr unsigned kFavoriteColor = 0xFFF59E0Bu;

// A user bound to a shop by a personal code sees that shop alone; anyone else every shop.
bool visibleForUser(const Utilisateur& user, const QString& boutiqueId);
// The VAT chip's rate from the stored fraction ("18", "7.5"); empty for no VAT.
QString vatChip(double tva);
// "banque • rib", either alone, or empty.
QString bankLine(const Boutique& shop);
// The colour of a business type's icon and badge, as 0xAARRGGBB.
unsigned typeColor(const std::optional<QString>& typeActivite);
// The florist and gift shops, whose products may take a gift role.
bool isFleuristeCadeauBoutique(const Boutique& shop);

}  // namespace BoutiqueListRules
