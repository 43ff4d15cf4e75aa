#pragma once

#include "session/boutique.h"
#include "session/utilisateur.h"

#include <functional>
#include <optional>

class RolePermissions;
#include <vector>

// What the shell reads of the session, in one place: the session user (none when there is no
// session or it cannot be read), the locally known shops, the favourite and the local store.
namespace ShellSession {
std::optional<Utilisateur> user();
// The roles of the session's enterprise; the built-in ones without a session.
const RolePermissions& roles();
std::vector<Boutique> localShops();
std::optional<Boutique> favourite();
// Observes the session's local copies of the user and his shops (LocalSession::onSessionShopsChanged);
// 0, observing nothing, without a session.
int onShopsChanged(std::function<void()> observer);
// Whether the screens behave as in a restaurant (the user's shop, else the favourite, else the
// first local shop).
bool restaurantContext();
// That shop itself; none without any.
std::optional<Boutique> contextShop();
}  // namespace ShellSession
