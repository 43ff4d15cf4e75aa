/*
 * Builds the public addresses of a shop and its pages, and cleans or tags existing addresses. The
 * page functions all go through pageUrl, where a custom domain wins over the public host and slug;
 * with neither a domain nor a host the result is empty, which callers must expect.
 */
#include "foundation/storefront_urls.h"

#include "foundation/storefront_host.h"

#include <QUrl>
#include <QUrlQuery>

#include <stdexcept>

namespace StorefrontService {

namespace {

bool hasDomain(const QString& customDomain) { return !customDomain.trimmed().isEmpty(); }

// The shop's home and a page under it.
QString pageUrl(const QString& publicHost, const QString& slug, const QString& customDomain, const QString& path) {
    if (hasDomain(customDomain)) return QStringLiteral("https://") + StorefrontHost::normalizeDomain(customDomain) + path;
    const QString home = publicStorefrontUrl(publicHost, slug);
    // An empty home must stay empty, or the caller would get a bare "/p/42".
    return home.isEmpty() ? QString() : home + path;
}

}  // namespace

QString publicStorefrontUrl(const QString& publicHost, const QString& slug, const QString& customDomain) {
    if (hasDomain(customDomain)) return QStringLiteral("https://") + StorefrontHost::normalizeDomain(customDomain);
    // A deployment without a public host has no address to hand out, rather than "https:///b/...".
    if (publicHost.trimmed().isEmpty()) return QString();
    // Both values go into one arg call, so a "%2" inside the host is not taken for a placeholder.
    return QStringLiteral("https://%1/b/%2").arg(publicHost.trimmed(), slug.trimmed().toLower());
}

QString publicProductUrl(const QString& publicHost, const QString& slug, const QString& productId, const QString& customDomain) {
    // The product id keeps its case, unlike the tokens below, which are lower-cased.
    return pageUrl(publicHost, slug, customDomain, QStringLiteral("/p/") + productId.trimmed());
}

QString publicTrackingUrl(const QString& publicHost, const QString& slug, const QString& token, const QString& customDomain) {
    return pageUrl(publicHost, slug, customDomain, QStringLiteral("/suivi/") + token.trimmed().toLower());
}

QString publicLivraisonCourseUrl(const QString& publicHost, const QString& slug, const QString& token,
                                 const QString& customDomain) {
    return pageUrl(publicHost, slug, customDomain, QStringLiteral("/livraison/course/") + token.trimmed().toLower());
}

QString publicLivraisonAcceptUrl(const QString& publicHost, const QString& slug, const QString& token,
                                 const QString& customDomain) {
    return pageUrl(publicHost, slug, customDomain, QStringLiteral("/livraison/accepter/") + token.trimmed().toLower());
}

QString urlWithoutQueryParams(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // Text that is not an absolute address comes back exactly as given, untrimmed.
    if (!url.isValid() || url.scheme().isEmpty()) return address;
    // Rebuilt from chosen parts, so user info and fragment are dropped along with the query.
    QUrl out;
    out.setScheme(url.scheme());
    out.setHost(url.host());
    if (url.port() != -1) out.setPort(url.port());
    out.setPath(url.path());
    return out.toString();
}

QString appendUtmParams(const QString& address, const QString& campaign, const QString& content) {
    QUrl url(address, QUrl::StrictMode);
    // Unlike urlWithoutQueryParams, this throws on an address that cannot be parsed, an empty one
    // included.
    if (!url.isValid()) throw std::invalid_argument("not an address: " + address.toStdString());
    QUrlQuery query(url);
    QList<std::pair<QString, QString>> tags{{QStringLiteral("utm_source"), QStringLiteral("referral")},
                                            {QStringLiteral("utm_medium"), QStringLiteral("social")},
                                            {QStringLiteral("utm_campaign"), campaign}};
    // Blank content adds no tag, and a utm_content already in the address then stays.
    if (!content.trimmed().isEmpty()) tags.append({QStringLiteral("utm_content"), content.trimmed()});
    QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    for (const auto& [key, value] : tags) {
        // A tag already present is overwritten in place, so tagging an address again does not pile
        // up duplicates: "?utm_source=x&a=1" becomes "?utm_source=referral&a=1" followed by the
        // missing tags.
        auto it = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.first == key; });
        if (it != items.end()) it->second = value;
        else items.append({key, value});
    }
    QUrlQuery rebuilt;
    rebuilt.setQueryItems(items);
    url.setQuery(rebuilt);
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace StorefrontService
