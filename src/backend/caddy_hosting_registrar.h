#pragma once

#include "backend/hosting_registrar.h"

#include <QUrl>

#include <memory>

namespace platform {
class DeploymentSettings;
class HttpClient;
}  // namespace platform

namespace backend {

// Where the storefront's web server takes its custom domains through Caddy's admin API: the
// admin address, the "@id" of the storefront's route (its first matcher's "host" list gets the
// domain) and the "@id" of the on-demand TLS automation policy (its "subjects" get the domain,
// so that each domain has a certificate of its own, obtained at its first handshake).
struct CaddyHostingConfig {
    QUrl adminUrl;
    QString siteId;
    QString tlsPolicyId;  // empty: no certificate step (a plain-HTTP site)

    // Empty adminUrl when the deployment names no admin address.
    static CaddyHostingConfig from(const platform::DeploymentSettings& settings);
    bool configured() const { return adminUrl.isValid() && !adminUrl.isEmpty() && !siteId.isEmpty(); }
};

class CaddyHostingRegistrar : public HostingRegistrar {
public:
    static constexpr int kTimeoutMs = 10000;

    CaddyHostingRegistrar(platform::HttpClient& http, CaddyHostingConfig config);
    // Null when the deployment configures no Caddy admin address.
    static std::shared_ptr<HostingRegistrar> fromSettings(const platform::DeploymentSettings& settings, platform::HttpClient& http);

    QCoro::Task<bool> registerDomain(QString domain) override;
    QCoro::Task<bool> unregisterDomain(QString domain) override;

private:
    // The JSON array of strings at path with domain in (add) or out; true once it holds so.
    QCoro::Task<bool> setListed(QString path, QString domain, bool listed);

    platform::HttpClient& http_;
    CaddyHostingConfig config_;
};

}  // namespace backend
