/*
 * Wraps the shop, save callback and starting section into one typed argument pushed on the
 * navigator.
 */
#include "storefront/ui/site_web_settings_sheet.h"

#include "foundation/navigator.h"

void showSiteWebSettingsSheet(Navigator& nav, const Boutique& shop, std::function<void()> onSaved,
                              std::optional<SiteWebSettingsSectionId> initialSection) {
    nav.pushPage(SiteWebSettingsPageArgs{shop, std::move(onSaved), initialSection});
}
