#pragma once

#include <QString>

namespace platform {
class DeploymentSettings;
}

// Public addresses of the outside web storefront.
namespace StorefrontService {
// "https://" and the normalised custom domain when one is given, else the deployment's public
// storefront host, "/b/" and the slug trimmed and lower-cased. Never fails.
QString publicStorefrontUrl(const platform::DeploymentSettings& settings, const QString& slug,
                            const QString& customDomain = QString());
// Trimmed, lower-cased, without scheme, path, port, a leading "www." or a trailing dot.
QString normaliseDomain(const QString& domain);
}
