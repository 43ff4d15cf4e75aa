#pragma once

#include "session/boutique.h"
#include "shell/shop_admin_routes.h"
#include "storefront/site_web_settings_section_id.h"

#include <functional>
#include <optional>

class Navigator;

// The shop's storefront settings page as its openers push it: the shop, what runs after each
// save and the section it opens on (none: its default).
struct SiteWebSettingsPageArgs {
    static inline const QString route = ModuleRoutes::siteWebSettings;
    Boutique shop;
    std::function<void()> onSaved;
    std::optional<SiteWebSettingsSectionId> initialSection;
};

// Pushes the settings page and returns at once.
void showSiteWebSettingsSheet(Navigator& nav, const Boutique& shop, std::function<void()> onSaved,
                              std::optional<SiteWebSettingsSectionId> initialSection = std::nullopt);
