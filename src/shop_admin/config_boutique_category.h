#pragma once

#include "session/boutique.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class RolePermissions;

class Utilisateur;

// What each tile of a shop's configuration hub does; the hub's page turns it into a sheet or a
// screen for the shop the tile was built with.
enum class HubAction {
    users, rolesPermissions,
    smsSettings, whatsappSettings,
    djomySettings, currencySettings, currencyArchives, bankInformation, invoiceFooter,
    sectionsTables, reservations, otherSettings, copyProducts,
    maVitrine, publicWebsite, publishProducts, enterpriseWebsite, socialMeta, socialPresence,
};

struct ConfigBoutiqueTile {
    HubAction action;
    QString icon;
    QString titleKey;
    QString subtitleKey;  // empty: none
    std::function<void()> run;
};

struct ConfigBoutiqueCategory {
    std::optional<QString> id;  // "vitrine_meta" for the online category
    QString titleKey;
    QString subtitleKey;
    QString icon;
    std::vector<ConfigBoutiqueTile> tiles;
};

namespace BoutiqueOnlineConfig {
inline const QString categoryId = QStringLiteral("vitrine_meta");
// The online category for a user with storefront or social rights; none for anyone else.
std::optional<ConfigBoutiqueCategory> buildBoutiqueOnlineCategory(const Utilisateur& user, const RolePermissions& roles,
                                                                  const std::function<void(HubAction)>& run);
// The first three storefront tiles, then the Meta tile, as far as the user's rights go.
std::vector<ConfigBoutiqueTile> buildBoutiqueOnlineQuickActions(const Utilisateur& user, const RolePermissions& roles,
                                                                const std::function<void(HubAction)>& run);
int onlineHubCategoryIndex(const std::vector<ConfigBoutiqueCategory>& categories);
}  // namespace BoutiqueOnlineConfig

namespace ConfigBoutiqueHub {
// The hub's categories and tiles for the shop and the signed-in user, in their order; each tile
// runs run(its action).
std::vector<ConfigBoutiqueCategory> buildCategories(const Boutique& shop, const Utilisateur& user, const RolePermissions& roles,
                                                    const std::function<void(HubAction)>& run);
// The index to open on, clamped to the list (0 for none).
int clampedIndex(int initial, int count);
}  // namespace ConfigBoutiqueHub
