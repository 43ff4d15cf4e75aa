/*
 * Trims each setting and lower-cases the two recognition markers. The values are given by
 * position, so their order must follow the struct's fields or texts would silently change places.
 */
#include "foundation/storefront_hosting_config.h"

#include "platform/deployment_settings.h"

StorefrontHostingConfig StorefrontHostingConfig::from(const platform::DeploymentSettings& settings) {
    namespace S = platform::Setting;
    const auto text = [&settings](const QString& key) { return settings.value(key).trimmed(); };
    return {text(S::storefrontCnameTarget),   text(S::storefrontIpv4Address),         text(S::storefrontSiteTxtValue),
            text(S::storefrontHostingSuffix).toLower(), text(S::storefrontLegacyHostingMarker).toLower(), text(S::storefrontDohResolverUrl)};
}
