#include "shell/shell_session.h"

#include "session/local_session.h"
#include "session/restaurant_context.h"

#include <exception>

namespace ShellSession {

std::optional<Utilisateur> user() {
    try {
        return Utilisateur::auth();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<Boutique> localShops() {
    try {
        return LocalSession::getLocalBoutiques();
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<Boutique> favourite() {
    try {
        return LocalSession::getFavorisStore();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool restaurantContext() {
    const auto u = user();
    const auto shops = localShops();
    return isRestaurantContext(u ? u->boutique : docdb::Map(), favourite(),
                               shops.empty() ? std::nullopt : std::optional<Boutique>(shops.front()));
}

std::optional<Boutique> contextShop() {
    const auto u = user();
    const auto shops = localShops();
    return ::contextShop(u ? u->boutique : docdb::Map(), favourite(),
                         shops.empty() ? std::nullopt : std::optional<Boutique>(shops.front()));
}

}  // namespace ShellSession
