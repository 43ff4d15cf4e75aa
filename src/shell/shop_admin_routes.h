#pragma once

#include <QString>

// The routes of a shop's administration and of the screens its configuration hub reaches; the
// areas that build them register their pages under these names.
namespace ModuleRoutes {
inline const QString metaApiSetup = QStringLiteral("meta_api_setup");               // shop: the Meta connection
inline const QString configBoutique = QStringLiteral("config_boutique");             // shop: its configuration hub
inline const QString currencyArchives = QStringLiteral("currency_archives");         // shop
inline const QString siteWebSettings = QStringLiteral("site_web_settings");          // shop
inline const QString storefrontPublish = QStringLiteral("storefront_publish");       // shop
inline const QString entrepriseSiteWeb = QStringLiteral("entreprise_site_web");      // shop
inline const QString socialPresence = QStringLiteral("social_presence");             // shop, section
inline const QString boutiqueLivreurs = QStringLiteral("boutique_livreurs");         // shop: its delivery people
}  // namespace ModuleRoutes
