#pragma once

#include <QString>

// Public addresses of the outside web storefront, in one scheme: the custom domain when one is
// given (not blank), else the deployment's public host (`storefront/public_host`) with the
// shop's slug. Callers pass only an active domain (`SiteWebBoutique::customDomainForSite`).
// Slugs and tokens are trimmed and lower-cased, product ids trimmed with their case kept.
namespace StorefrontService {
// "https://" + domain, with no path; else "https://" + host + "/b/" + slug. Without a domain
// and with a blank host every address is the empty text.
QString publicStorefrontUrl(const QString& publicHost, const QString& slug, const QString& customDomain = QString());
QString publicProductUrl(const QString& publicHost, const QString& slug, const QString& productId,
                         const QString& customDomain = QString());
QString publicTrackingUrl(const QString& publicHost, const QString& slug, const QString& token,
                          const QString& customDomain = QString());
QString publicLivraisonCourseUrl(const QString& publicHost, const QString& slug, const QString& token,
                                 const QString& customDomain = QString());
QString publicLivraisonAcceptUrl(const QString& publicHost, const QString& slug, const QString& token,
                                 const QString& customDomain = QString());
// Scheme, host, the port when one is named, and path; a text that does not parse or has no
// scheme comes back unchanged.
QString urlWithoutQueryParams(const QString& address);
// Sets utm_source "referral", utm_medium "social", utm_campaign `campaign` and, when the trimmed
// `content` is not blank, utm_content to it, keeping a parameter already present in its place.
// Throws std::invalid_argument on a text that is not an address.
QString appendUtmParams(const QString& address, const QString& campaign, const QString& content = QStringLiteral("parrainage"));
}  // namespace StorefrontService
