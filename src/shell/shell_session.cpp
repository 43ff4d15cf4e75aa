#include "shell/shell_session.h"

#include "session/boutique_keys.h"
#include "roles/role_permission_service.h"
#include "session/local_session.h"
#include "session/restaurant_context.h"
#include "session/session_services.h"
#include "session/session_user.h"

#include <exception>

namespace ShellSession {

std::optional<Utilisateur> user() {
    if (!LocalSession::hasServices()) return std::nullopt;
    try {
        return LocalSession::sessionUser(LocalSession::services().store);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

const RolePermissions& roles() {
    return LocalSession::hasServices() ? static_cast<const RolePermissions&>(LocalSession::services().roles)
                                       : builtInRolePermissions();
}

std::vector<Boutique> localShops() {
    try {
        if (!LocalSession::hasServices()) return {};
        return LocalSession::getLocalBoutiques(LocalSession::services().store);
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<Boutique> favourite() {
    try {
        if (!LocalSession::hasServices()) return std::nullopt;
        return LocalSession::getFavorisStore(LocalSession::services().store);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

int onShopsChanged(std::function<void()> observer) {
    if (!LocalSession::hasServices()) return 0;
    return LocalSession::onSessionShopsChanged(LocalSession::services().store, std::move(observer));
}

namespace {
// The user's own shop as the local shop list and the favourite hold it. His record names the
// shop, but its embedded copy is the one written with the record (at registration, for the
// owner) and keeps the type the shop had then; the local copies follow the shop's document.
docdb::Map ownShop(const std::optional<Utilisateur>& u) {
    if (!u) return {};
    const docdb::Value id = u->boutique.value(BoutiqueKeys::id);
    if (!id.isString() || id.toString().isEmpty()) return u->boutique;
    try {
        const auto chosen = favourite();
        if (chosen && chosen->id == id.toString()) return chosen->toJson();
        for (const Boutique& b : localShops())
            if (b.id == id.toString()) return b.toJson();
    } catch (const std::exception&) {
    }
    return u->boutique;
}
}  // namespace

bool restaurantContext() {
    const auto shop = contextShop();
    return shop && shop->isHospitality();
}

std::optional<Boutique> contextShop() {
    const auto u = user();
    const auto shops = localShops();
    return ::contextShop(ownShop(u), favourite(), shops.empty() ? std::nullopt : std::optional<Boutique>(shops.front()));
}

}  // namespace ShellSession
