#pragma once

#include "docdb/database.h"
#include "errors/error.h"
#include "foundation/storefront_dns_check.h"
#include "foundation/storefront_hosting_config.h"
#include "session/storefront_dns_records.h"
#include "session/storefront_domain_claim.h"

#include <QCoro/QCoroTask>
#include <QStringList>

class CallableFunctions;

namespace platform {
class Clock;
class DeploymentSettings;
class HttpClient;
}  // namespace platform

// The back end has no callable of that name.
class StorefrontDomainFunctionNotFound : public dorvik::Error {
public:
    StorefrontDomainFunctionNotFound() : dorvik::Error(QStringLiteral("function_not_found"), dorvik::kUnknownErrorKey) {}
    QString text() const { return QStringLiteral("function_not_found"); }
};

// The back end failed for a technical reason (code kept).
class StorefrontDomainCloudUnavailable : public dorvik::Error {
public:
    explicit StorefrontDomainCloudUnavailable(QString cloudCode)
        : dorvik::Error(QStringLiteral("cloud_unavailable"), dorvik::kUnknownErrorKey, cloudCode), cloudCode_(std::move(cloudCode)) {}
    const QString& cloudCode() const { return cloudCode_; }
    QString text() const { return QStringLiteral("cloud_unavailable:") + cloudCode_; }

private:
    QString cloudCode_;
};

// Connects a custom domain to a shop's or an enterprise's storefront: set-up (the domain, its
// token and the records to create) and verification (the records checked, the domain marked
// active), asked of the back end first. In the embedded deployment, where this device is the
// store's only writer, a back end that cannot serve (no such callable, unavailable, unreachable)
// leaves the work to the device; with the shared server the back end's answer is final.
// A refusal reaches the caller as StorefrontDomainError with the owner's French text.
class StorefrontDomainService {
public:
    static constexpr int kRetries = 3;

    StorefrontDomainService(CallableFunctions& callable, DnsResolver& dns, platform::Clock& clock, docdb::Database db,
                            const platform::DeploymentSettings& settings);
    // With the resolver made over http, at the deployment's DNS-over-HTTPS address.
    StorefrontDomainService(CallableFunctions& callable, platform::HttpClient& http, platform::Clock& clock, docdb::Database db,
                            const platform::DeploymentSettings& settings);
    ~StorefrontDomainService();

    QCoro::Task<StorefrontDomainSetupResult> setupDomain(QString boutiqueId, QString domain);
    QCoro::Task<StorefrontDomainVerifyResult> verifyDomain(QString boutiqueId);
    QCoro::Task<StorefrontDomainSetupResult> setupEnterpriseDomain(QString domain, QString entrepriseId);
    QCoro::Task<StorefrontDomainVerifyResult> verifyEnterpriseDomain(QString entrepriseId);
    QCoro::Task<bool> isDomainAvailable(QString domain, QString boutiqueId);
    QCoro::Task<bool> isEnterpriseDomainAvailable(QString domain, QString entrepriseId);

    StorefrontHostingConfig hosting() const;
    std::vector<StorefrontDomainDnsRecord> defaultDnsRecords(const QString& domain, const QString& token,
                                                             StorefrontDnsZoneMode zoneMode = StorefrontDnsZoneMode::parent) const;
    std::vector<StorefrontDomainDnsRecord> normalizeDnsRecords(const QString& domain, const std::vector<StorefrontDomainDnsRecord>& records,
                                                               StorefrontDnsZoneMode zoneMode) const;

    // One callable, "resource-exhausted" retried after 1, 2 and 3 s: business codes raise
    // StorefrontDomainError, "not-found" StorefrontDomainFunctionNotFound, the others
    // StorefrontDomainCloudUnavailable; other failures pass unchanged.
    QCoro::Task<docdb::Map> callCallable(QString name, docdb::Map payload);
    // The first of names that answers; a business failure ends the search.
    QCoro::Task<docdb::Map> callFunctionWithFallback(QStringList names, docdb::Map payload);
    // A refusal by the back end or the local rules: an error with a business code, or one whose
    // text names a refusal.
    static bool isBusinessFailure(const std::exception& e);
    static StorefrontDomainSetupResult parseSetupResult(const docdb::Map& result, const QString& typedDomain);
    static StorefrontDomainVerifyResult parseVerifyResult(const docdb::Map& result);
    // The result map for the debug log: a token shown by its first four characters.
    static docdb::Map safeResult(const docdb::Map& result);

private:
    // Whether the device may do the work itself after this failure (rethrown otherwise).
    bool fallsBackLocally(std::exception_ptr failure) const;
    QCoro::Task<QString> registerHostingDomain(QString domain, StorefrontDomainOwner owner);
    QCoro::Task<StorefrontDomainSetupResult> setupLocally(StorefrontDomainOwner owner, QString d);
    QCoro::Task<StorefrontDomainVerifyResult> verifyLocally(QString label, StorefrontDomainOwner owner);

    CallableFunctions& callable_;
    std::unique_ptr<DnsResolver> ownDns_;
    DnsResolver* dns_;
    platform::Clock& clock_;
    docdb::Database db_;
    const platform::DeploymentSettings& settings_;
};
