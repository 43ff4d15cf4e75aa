#pragma once

#include "docdb/database.h"
#include "errors/error.h"
#include "foundation/storefront_dns_check.h"
#include "foundation/storefront_hosting_config.h"
#include "session/storefront_domain_dns_record.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What a custom domain's set-up gives: the domain, its verification token (empty when the back
// end gave none), the records to create and the domain's status.
struct StorefrontDomainSetupResult {
    QString domain;
    QString token;
    std::vector<StorefrontDomainDnsRecord> records;
    QString status = QStringLiteral("pending");
};

// What a verification gives; no message lets the screen use its own text.
struct StorefrontDomainVerifyResult {
    bool verified = false;
    QString status = QStringLiteral("pending");
    std::optional<QString> message;
};

// A refused set-up or verification, with the French text the owner reads ("Ce domaine est déjà
// utilisé.", ...) and a code: the back end's business code, or the local refusal's.
class StorefrontDomainError : public dorvik::Error {
public:
    StorefrontDomainError(QString code, QString message) : dorvik::Error(std::move(code), dorvik::kUnknownErrorKey, std::move(message)) {}
    const QString& message() const { return detail(); }
};

// Whose storefront a custom domain serves.
struct StorefrontDomainOwner {
    enum class Kind { boutique, entreprise };
    Kind kind = Kind::boutique;
    QString id;
    bool isBoutique() const { return kind == Kind::boutique; }
};

// The claim of a custom domain in the document database, shared by the device's own path (the
// embedded deployment) and the back end's callables: the owner's "site_web" domain fields and the
// "domaines_vitrine" mapping, then, once the records are in place, the domain marked active.
namespace StorefrontDomainClaim {
// A mapping (exists: the document has data) leaves the domain to the owner.
bool mappingFreeFor(bool exists, const docdb::Map& mapping, const StorefrontDomainOwner& owner);
// False for an empty or invalid domain; fails only when the read does.
QCoro::Task<bool> isAvailable(docdb::Database db, QString domain, StorefrontDomainOwner owner);
// "actif" as a boolean, 1, or "true", "1", "oui", "yes".
bool siteWebActif(const docdb::Value& actif);
// 12 random bytes as 24 lower-case hexadecimal digits.
QString generateVerificationToken();

// Reads the owner, checks its site is on with a slug and the domain free, and writes the domain
// fields ("pending", the stored token kept) and the mapping ("actif" false) in one transaction, or
// nothing. Throws StorefrontDomainError for a refusal.
QCoro::Task<StorefrontDomainSetupResult> setUp(docdb::Database db, StorefrontDomainOwner owner, QString domain, StorefrontHostingConfig hosting);

// Empty when the hosting service took the domain, else why not.
using HostingRegistration = std::function<QCoro::Task<QString>(QString domain, StorefrontDomainOwner owner)>;

// The stored domain's TXT record and hosting records checked; when both hold and the hosting
// registration succeeds, the domain is marked active in the settings, the public document and
// the mapping. A failed check writes nothing. Throws StorefrontDomainError when there is nothing
// to verify.
QCoro::Task<StorefrontDomainVerifyResult> verify(docdb::Database db, DnsResolver& dns, StorefrontHostingConfig hosting, StorefrontDomainOwner owner,
                                                 HostingRegistration registration);
}  // namespace StorefrontDomainClaim
