#pragma once

#include "shop_admin/config_boutique_category.h"
#include "shop_admin/ui/shop_settings_routes.h"

#include <functional>

class ConfigBoutiquePage;
class Navigator;
class ProduitCopyService;
class QWidget;
class RolePermissions;
class SessionUserSource;
class Utilisateur;

// What a tile of the hub does for the shop it was built with: a settings sheet over the page,
// the copy sheet, or another area's screen by its route.
struct ConfigBoutiqueActions {
    ShopSettingsUi settings;
    const ProduitCopyService& copy;
};
void runHubAction(const ConfigBoutiqueActions& actions, HubAction action, const Boutique& shop, QWidget* host, Navigator& nav);

// The hub of a shop for the signed-in user: embedded (the shops page's pane) or as the page
// frame's content.
ConfigBoutiquePage* createConfigBoutiquePage(const ConfigBoutiqueActions& actions, const Boutique& shop, const Utilisateur& user, const RolePermissions& roles,
                                             Navigator& nav, bool embedded);

// ModuleRoutes::configBoutique: the hub as a full page.
void registerConfigBoutiqueRoutes(ConfigBoutiqueActions actions, const SessionUserSource& session);
