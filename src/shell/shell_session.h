#pragma once

#include "session/boutique.h"
#include "session/utilisateur.h"

#include <functional>
#include <optional>

#include <vector>

class RolePermissions;
struct SessionServices;

// What the shell reads of the session, in one place: the session user (none when there is no
// session or it cannot be read), the locally known shops, the favourite and the local store.
// A null session: nobody is signed in on the device.
namespace ShellSession {
std::optional<Utilisateur> user(const SessionServices* session);
// The roles of the session's enterprise; the built-in ones without a session.
const RolePermissions& roles(const SessionServices* session);
std::vector<Boutique> localShops(const SessionServices* session);
std::optional<Boutique> favourite(const SessionServices* session);
// Observes the session's local copies of the user and his shops (LocalSession::onSessionShopsChanged);
// 0, observing nothing, without a session.
int onShopsChanged(const SessionServices* session, std::function<void()> observer);
// Whether the screens behave as in a restaurant (the user's shop, else the favourite, else the
// first local shop).
bool restaurantContext(const SessionServices* session);
// That shop itself; none without any.
std::optional<Boutique> contextShop(const SessionServices* session);
}  // namespace ShellSession

