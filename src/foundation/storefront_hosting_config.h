#pragma once

#include <QString>

namespace platform {
class DeploymentSettings;
}

// The hosting service that serves the storefronts at custom domains, one set for the whole
// deployment: what the proposed records point at and how a record already pointing there is
// recognised. Empty values where the deployment names none.
struct StorefrontHostingConfig {
    QString cnameTarget;
    QString ipv4Address;
    QString siteTxtValue;  // "hosting-site=<site id>"
    QString hostingSuffix;
    QString legacyHostingMarker;
    QString dohResolverUrl;  // HTTPS, path "/resolve"

    static StorefrontHostingConfig from(const platform::DeploymentSettings& settings);
};
