#include "foundation/storefront_urls.h"

#include "platform/deployment_settings.h"

namespace StorefrontService {

QString normaliseDomain(const QString& domain) {
    QString d = domain.trimmed().toLower();
    const int scheme = d.indexOf(QStringLiteral("://"));
    if (scheme >= 0) d = d.mid(scheme + 3);
    const int slash = d.indexOf(QLatin1Char('/'));
    if (slash >= 0) d = d.left(slash);
    const int colon = d.indexOf(QLatin1Char(':'));
    if (colon >= 0) d = d.left(colon);
    if (d.startsWith(QStringLiteral("www."))) d = d.mid(4);
    while (d.endsWith(QLatin1Char('.'))) d.chop(1);
    return d;
}

QString publicStorefrontUrl(const platform::DeploymentSettings& settings, const QString& slug, const QString& customDomain) {
    if (!customDomain.trimmed().isEmpty()) return QStringLiteral("https://") + normaliseDomain(customDomain);
    const QString host = settings.value(platform::Setting::storefrontPublicHost).trimmed();
    return QStringLiteral("https://%1/b/%2").arg(host, slug.trimmed().toLower());
}

}  // namespace StorefrontService
