/*
 * Adds custom domains to Caddy's running configuration and takes them out again, through its admin
 * API. A domain belongs in up to two JSON lists, the route's hosts and the certificate policy's
 * subjects. registerDomain and unregisterDomain choose the lists and their order, and setListed
 * edits one list at a time. A failed step ends the call with false; calling again is the way to
 * finish, since a list that is already right counts as done.
 */
#include "backend/caddy_hosting_registrar.h"

#include "foundation/storefront_dns_check.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace backend {

namespace {

// Has no leading slash, so that it resolves below the admin address. The id is encoded to stay one
// segment: a/b with /subjects gives id/a%2Fb/subjects.
QString idPath(const QString& id, const QString& rest) {
    return QStringLiteral("id/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) + rest;
}

}  // namespace

CaddyHostingConfig CaddyHostingConfig::from(const platform::DeploymentSettings& settings) {
    CaddyHostingConfig c;
    const QString admin = settings.value(platform::Setting::storefrontCaddyAdminUrl).trimmed();
    // The final slash matters to QUrl::resolved, which drops whatever follows the last one: id/x
    // against /caddy gives /id/x, but against /caddy/ it gives /caddy/id/x.
    if (!admin.isEmpty()) c.adminUrl = QUrl(admin.endsWith(QLatin1Char('/')) ? admin : admin + QLatin1Char('/'));
    c.siteId = settings.value(platform::Setting::storefrontCaddySiteId).trimmed();
    c.tlsPolicyId = settings.value(platform::Setting::storefrontCaddyTlsPolicyId).trimmed();
    return c;
}

// Only a reference to the client is kept, so the client must outlive the registrar.
CaddyHostingRegistrar::CaddyHostingRegistrar(platform::HttpClient& http, CaddyHostingConfig config) : http_(http), config_(std::move(config)) {}

std::shared_ptr<HostingRegistrar> CaddyHostingRegistrar::fromSettings(const platform::DeploymentSettings& settings, platform::HttpClient& http) {
    CaddyHostingConfig config = CaddyHostingConfig::from(settings);
    // A missing site id also gives null; a missing policy id does not, it only skips the
    // certificate step.
    if (!config.configured()) return nullptr;
    return std::make_shared<CaddyHostingRegistrar>(http, std::move(config));
}

QCoro::Task<bool> CaddyHostingRegistrar::registerDomain(QString domain) {
    // The certificate policy first: a host the route serves before its policy is on-demand would
    // have Caddy ask for a certificate at once.
    if (!config_.tlsPolicyId.isEmpty()) {
        QCoro::Task<bool> certifying = setListed(idPath(config_.tlsPolicyId, QStringLiteral("/subjects")), domain, true);
        if (!co_await certifying) co_return false;
    }
    // If this step fails, the policy keeps the domain. A repeated call finds it there and comes
    // straight back to this step.
    QCoro::Task<bool> serving = setListed(idPath(config_.siteId, QStringLiteral("/match/0/host")), domain, true);
    co_return co_await serving;
}

QCoro::Task<bool> CaddyHostingRegistrar::unregisterDomain(QString domain) {
    // The reverse of registering: the route lets go of the host first, so it is never served
    // without its policy.
    QCoro::Task<bool> leaving = setListed(idPath(config_.siteId, QStringLiteral("/match/0/host")), domain, false);
    if (!co_await leaving) co_return false;
    if (config_.tlsPolicyId.isEmpty()) co_return true;
    QCoro::Task<bool> uncertifying = setListed(idPath(config_.tlsPolicyId, QStringLiteral("/subjects")), domain, false);
    co_return co_await uncertifying;
}

QCoro::Task<bool> CaddyHostingRegistrar::setListed(QString path, QString domain, bool listed) {
    const QUrl url = config_.adminUrl.resolved(QUrl(path));
    // Read, change, write back under the read's ETag: a concurrent change makes the write fail
    // (412) and the read is done again, rather than one change undoing the other.
    for (int attempt = 0; attempt < 3; ++attempt) {
        platform::HttpRequest get;
        get.url = url;
        get.timeoutMs = kTimeoutMs;
        QCoro::Task<platform::HttpResponse> reading = http_.send(get);
        const platform::HttpResponse current = co_await reading;
        if (!current.replied() || current.status != 200) {
            qCWarning(lcStorefrontDomain).noquote() << QStringLiteral("Caddy: lecture de %1 refusée (%2 %3)")
                                                           .arg(url.toString(), QString::number(current.status), current.errorText);
            co_return false;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(current.body);
        // A JSON null gives a null document, which is taken as an empty list.
        if (!doc.isArray() && !doc.isNull()) {
            qCWarning(lcStorefrontDomain).noquote() << QStringLiteral("Caddy: %1 n'est pas une liste").arg(url.toString());
            co_return false;
        }
        QJsonArray names = doc.array();
        // Holds all names but the domain, compared without case. From [a.test, Shop.test],
        // shop.test leaves one name of two, so it is present: adding then ends without a write,
        // and removing writes [a.test].
        QJsonArray kept;
        for (const QJsonValue& n : names)
            if (n.toString().compare(domain, Qt::CaseInsensitive) != 0) kept.append(n);
        const bool present = kept.size() != names.size();
        if (present == listed) co_return true;
        if (listed) kept.append(domain);
        platform::HttpRequest patch;
        // PATCH replaces the value at the path, so the whole list is sent and not just the change.
        patch.method = "PATCH";
        patch.url = url;
        patch.timeoutMs = kTimeoutMs;
        patch.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        if (const QByteArray etag = current.header("Etag"); !etag.isEmpty()) patch.headers.append({QByteArray("If-Match"), etag});
        patch.body = QJsonDocument(kept).toJson(QJsonDocument::Compact);
        QCoro::Task<platform::HttpResponse> writing = http_.send(patch);
        const platform::HttpResponse written = co_await writing;
        if (written.replied() && written.status == 200) co_return true;
        if (written.replied() && written.status == 412) continue;
        qCWarning(lcStorefrontDomain).noquote() << QStringLiteral("Caddy: écriture de %1 refusée (%2 %3 %4)")
                                                       .arg(url.toString(), QString::number(written.status), written.errorText,
                                                            QString::fromUtf8(written.body.left(300)));
        co_return false;
    }
    // Reached only after three writes in a row were answered with 412; other failures return at
    // once.
    co_return false;
}

}  // namespace backend
