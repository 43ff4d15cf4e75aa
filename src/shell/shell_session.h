#pragma once

#include "session/boutique.h"
#include "session/utilisateur.h"

#include <optional>
#include <vector>

// What the shell reads of the session, in one place: the session user (none when there is no
// session or it cannot be read), the locally known shops, the favourite and the local store.
namespace ShellSession {
std::optional<Utilisateur> user();
std::vector<Boutique> localShops();
std::optional<Boutique> favourite();
// Whether the screens behave as in a restaurant (the user's shop, else the favourite, else the
// first local shop).
bool restaurantContext();
// That shop itself; none without any.
std::optional<Boutique> contextShop();
}  // namespace ShellSession
