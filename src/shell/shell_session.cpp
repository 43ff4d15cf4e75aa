#include "shell/shell_session.h"

#include "session/boutique_keys.h"
#include "roles/role_permission_service.h"
#include "session/local_session.h"
#include "session/restaurant_context.h"
#include "session/session_services.h"
#include "session/session_user.h"

#include <exception>

namespace ShellSession {

std::optional<Utilisateur> user(const SessionServices* session) {
    if (!session) return std::nullopt;
    try {
        return LocalSession::sessionUser(session->store);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

const RolePermissions& roles(const SessionServices* session) {
    return session ? static_cast<const RolePermissions&>(session->roles) : builtInRolePermissions();
}

std::vector<Boutique> localShops(const SessionServices* session) {
    try {
        if (!session) return {};
        return LocalSession::getLocalBoutiques(session->store);
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<Boutique> favourite(const SessionServices* session) {
    try {
        if (!session) return std::nullopt;
        return LocalSession::getFavorisStore(session->store);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

int onShopsChanged(const SessionServices* session, std::function<void()> observer) {
    if (!session) return 0;
    return LocalSession::onSessionShopsChanged(session->store, std::move(observer));
}

namespace {
// The user's own shop as the local shop list and the favourite hold it. His record names the
// shop, but its embedded copy is the one written with the record (at registration, for the
// owner) and keeps the type the shop had then; the local copies follow the shop's document.
docdb::Map ownShop(const SessionServices* session, const std::optional<Utilisateur>& u) {
    if (!u) return {};
    const docdb::Value id = u->boutique.value(BoutiqueKeys::id);
    if (!id.isString() || id.toString().isEmpty()) return u->boutique;
    try {
        const auto chosen = favourite(session);
        if (chosen && chosen->id == id.toString()) return chosen->toJson();
        for (const Boutique& b : localShops(session))
            if (b.id == id.toString()) return b.toJson();
    } catch (const std::exception&) {
    }
    return u->boutique;
}
}  // namespace

bool restaurantContext(const SessionServices* session) {
    const auto shop = contextShop(session);
    return shop && shop->isHospitality();
}

std::optional<Boutique> contextShop(const SessionServices* session) {
    const auto u = user(session);
    const auto shops = localShops(session);
    return ::contextShop(ownShop(session, u), favourite(session), shops.empty() ? std::nullopt : std::optional<Boutique>(shops.front()));
}

}  // namespace ShellSession
