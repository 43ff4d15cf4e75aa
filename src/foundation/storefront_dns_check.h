#pragma once

#include "docdb/value.h"
#include "foundation/storefront_hosting_config.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class HttpClient;
}

// The custom domains' debug lines; the released program does not show them.
Q_DECLARE_LOGGING_CATEGORY(lcStorefrontDomain)

// The answers of one DNS lookup ("TXT", "A", "CNAME" or "MX"). Never fails: any problem reads as
// no records.
class DnsResolver {
public:
    virtual ~DnsResolver() = default;
    virtual QCoro::Task<QStringList> resolve(QString name, QString type) = 0;
};

// Lookups over DNS-over-HTTPS: GET <resolver>?name=&type=, the "data" of each "Answer".
class DohDnsResolver : public DnsResolver {
public:
    static constexpr int kTimeoutMs = 10000;
    // An empty address, or one in plain http to another machine, resolves nothing.
    DohDnsResolver(platform::HttpClient& http, QString resolverUrl) : http_(&http), url_(std::move(resolverUrl)) {}
    QCoro::Task<QStringList> resolve(QString name, QString type) override;

    // A JSON object body; none for an empty, non-JSON or non-object body.
    static std::optional<docdb::Map> parseResponseBody(const QByteArray& body);

private:
    platform::HttpClient* http_;
    QString url_;
};

// Whether a custom domain's records are in place, and what to tell its owner when they are not.
namespace StorefrontDnsCheck {
// At most 280 characters, then "…".
QString truncateRaw(const QString& text);
// A TXT answer of "_dorvik-verify.<domain>" holds "dorvik-verify=<token>" (quotes ignored).
QCoro::Task<bool> verifyTxtRecord(DnsResolver& dns, QString domain, QString token);
// Empty when the domain already points at the hosting service; otherwise the French
// explanation of what to change at the DNS provider.
QCoro::Task<QString> hostingDnsPendingMessage(DnsResolver& dns, StorefrontHostingConfig hosting, QString domain);
// The name carries mail (MX) or other TXT records, so a CNAME cannot sit on it.
QCoro::Task<bool> apexBlocksCname(DnsResolver& dns, QString name);
QString dnsSetupHint(const StorefrontHostingConfig& hosting, const QString& domain);
}  // namespace StorefrontDnsCheck
