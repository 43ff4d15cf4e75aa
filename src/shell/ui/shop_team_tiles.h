#pragma once

#include "session/boutique.h"

class Navigator;
class QWidget;

// The shops page's "Équipe & accès" section: the users of the shop, and its roles for those
// who may manage users.
namespace ShopTeamTiles {
QWidget* create(const Boutique& shop, Navigator& nav);
}  // namespace ShopTeamTiles
