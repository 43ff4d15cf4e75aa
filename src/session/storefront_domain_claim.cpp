/*
 * Claims a custom domain for a shop or an enterprise in two stages. setUp reserves it in a
 * transaction, leaving the domain pending and its mapping inactive, and returns the records to
 * create. verify later reads the stored domain and token back, checks the DNS, calls the hosting
 * registration and only then marks the domain active. Both stages share the path and field
 * helpers, and mappingFreeFor is the one rule on who may take a domain, used by isAvailable and
 * setUp alike.
 */
#include "session/storefront_domain_claim.h"

#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "foundation/storefront_host.h"
#include "platform/sodium_init.h"
#include "session/domaine_vitrine_keys.h"
#include "session/site_web_boutique_keys.h"
#include "session/storefront_dns_records.h"

#include <sodium.h>

#include <memory>

namespace StorefrontDomainClaim {

namespace {
namespace ClaimSiteK = SiteWebBoutiqueKeys;
namespace ClaimMapK = DomaineVitrineKeys;

// A missing value, or one without a text form, reads as an empty string, so callers need only test
// for emptiness.
QString claimText(const docdb::Map& m, const QString& key) { return records::textForm(m.value(key)).value_or(QString()); }

QString ownerPath(const StorefrontDomainOwner& owner) {
    return (owner.isBoutique() ? Collections::boutiques : Collections::entreprises) + QLatin1Char('/') + owner.id;
}
QString publicPath(const StorefrontDomainOwner& owner) {
    return (owner.isBoutique() ? Collections::boutiquesPublic : Collections::entreprisesPublic) + QLatin1Char('/') + owner.id;
}
// The normalised domain is the document's id, so all claims to one domain meet on the same
// document.
QString mappingPath(const QString& d) { return Collections::domainesVitrine + QLatin1Char('/') + d; }

QString notFoundText(const StorefrontDomainOwner& owner) {
    return owner.isBoutique() ? QStringLiteral("Boutique introuvable.") : QStringLiteral("Entreprise introuvable.");
}

// Only the field of the owner's own kind is written, the shop's id or the enterprise's. The caller
// says whether the domain is in service: false at set-up, true once verified.
docdb::Map mappingFields(const StorefrontDomainOwner& owner, const QString& slug, bool actif) {
    return docdb::Map{{ClaimMapK::type, owner.isBoutique() ? ClaimMapK::typeBoutique : ClaimMapK::typeEntreprise},
                      {owner.isBoutique() ? ClaimMapK::boutiqueId : ClaimMapK::entrepriseId, owner.id},
                      {ClaimMapK::slug, slug},
                      {ClaimMapK::actif, actif},
                      {ClaimMapK::updatedAt, docdb::FieldValue::serverTimestamp()}};
}

// Merging keeps the fields of an existing document that the write does not name.
docdb::SetOptions claimMerge() {
    docdb::SetOptions o;
    o.merge = true;
    return o;
}
}  // namespace

// A missing or empty mapping is free to anyone. Otherwise a shop must find its own id there, and
// an enterprise its own when that field is present.
bool mappingFreeFor(bool exists, const docdb::Map& mapping, const StorefrontDomainOwner& owner) {
    if (!exists || mapping.isEmpty()) return true;
    const docdb::Value* shop = mapping.find(ClaimMapK::boutiqueId);
    const docdb::Value* enterprise = mapping.find(ClaimMapK::entrepriseId);
    const auto textOf = [](const docdb::Value* v) { return v ? records::textForm(*v) : std::nullopt; };
    if (owner.isBoutique()) return textOf(shop) == owner.id;
    if (enterprise) return textOf(enterprise) == owner.id;
    // With no enterprise field, the mapping is closed to an enterprise if it names a shop. One
    // holding only a slug is thus open to an enterprise, though not to a shop.
    return !shop;
}

// This read reserves nothing: another owner may claim the domain after a yes, which is why setUp
// checks again inside its transaction.
QCoro::Task<bool> isAvailable(docdb::Database db, QString domain, StorefrontDomainOwner owner) {
    const QString d = StorefrontHost::normalizeDomain(domain);
    if (d.isEmpty() || !StorefrontHost::isValidDomain(d)) co_return false;
    QCoro::Task<docdb::DocumentSnapshot> reading = db.doc(mappingPath(d)).get();
    const docdb::DocumentSnapshot snap = co_await reading;
    co_return mappingFreeFor(snap.exists(), snap.data(), owner);
}

// A missing value counts as off. Text is trimmed and compared without case, so " Oui " is on,
// while the number 2 is off.
bool siteWebActif(const docdb::Value& actif) {
    if (actif.isBool()) return actif.toBool();
    if (actif.isNumber()) return actif.toDouble() == 1;
    if (actif.isString()) {
        const QString t = actif.toString().trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("oui") || t == QLatin1String("yes");
    }
    return false;
}

QString generateVerificationToken() {
    // libsodium must be initialised before its random generator is used.
    platform::ensureSodium();
    unsigned char buf[12];
    randombytes_buf(buf, sizeof buf);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(buf), int(sizeof buf)).toHex());
}

QCoro::Task<StorefrontDomainSetupResult> setUp(docdb::Database db, StorefrontDomainOwner owner, QString domain, StorefrontHostingConfig hosting) {
    const QString d = StorefrontHost::normalizeDomain(domain);
    // The refusal and the result are shared with the transaction's body, which is handed over as a
    // function and reports through them once it has run.
    auto refusal = std::make_shared<std::optional<StorefrontDomainError>>();
    auto result = std::make_shared<StorefrontDomainSetupResult>();
    // Drawn outside the body, so that running the body again would offer the same token.
    const QString fresh = generateVerificationToken();
    // Read and written in one transaction: two owners claiming one domain cannot both win, and a
    // refusal leaves the settings and the mapping as they were.
    std::function<QCoro::Task<void>(docdb::Transaction&)> body = [owner, d, hosting, refusal, result, fresh](docdb::Transaction& tx) -> QCoro::Task<void> {
        // Clears what an earlier run of the body may have left, so only the last run's refusal
        // counts.
        refusal->reset();
        QCoro::Task<docdb::DocumentSnapshot> readingOwner = tx.get(ownerPath(owner));
        const docdb::DocumentSnapshot stored = co_await readingOwner;
        if (!stored.exists()) {
            // A refusal is recorded and the body returns before any write; it is thrown only after
            // the transaction has ended.
            refusal->emplace(QString::fromLatin1(dorvik::Code::FailedPrecondition), notFoundText(owner));
            co_return;
        }
        const docdb::Value siteValue = stored.data().value(QStringLiteral("site_web"));
        // Settings that are no map become an empty one, which the check on the active flag then
        // refuses.
        docdb::Map site = siteValue.isMap() ? siteValue.toMap() : docdb::Map{};
        const QString slug = claimText(site, ClaimSiteK::slug).trimmed().toLower();
        if (!siteWebActif(site.value(ClaimSiteK::actif)) || slug.isEmpty()) {
            refusal->emplace(QString::fromLatin1(dorvik::Code::FailedPrecondition),
                             owner.isBoutique() ? QStringLiteral("Activez d'abord le site web public.") : QStringLiteral("Activez d'abord le site web entreprise."));
            co_return;
        }
        // An empty or invalid domain is not looked up and meets the same refusal as a taken one.
        bool free = !d.isEmpty() && StorefrontHost::isValidDomain(d);
        if (free) {
            QCoro::Task<docdb::DocumentSnapshot> readingMapping = tx.get(mappingPath(d));
            const docdb::DocumentSnapshot mapping = co_await readingMapping;
            free = mappingFreeFor(mapping.exists(), mapping.data(), owner);
        }
        if (!free) {
            refusal->emplace(QString::fromLatin1(dorvik::Code::AlreadyExists), QStringLiteral("Ce domaine est déjà utilisé."));
            co_return;
        }
        // Keeping the stored token means a verification TXT the owner has already created still
        // matches when set-up is run again. The fresh one serves only when none is stored.
        const QString kept = claimText(site, ClaimSiteK::domaineVerificationToken);
        const QString token = kept.trimmed().isEmpty() ? fresh : kept;
        // No zone mode is passed, so a subdomain gets the records for its parent's zone: the
        // verification TXT and one CNAME.
        const std::vector<StorefrontDomainDnsRecord> records = StorefrontDnsRecords::defaultDnsRecords(d, token, hosting);
        site.insert(ClaimSiteK::domainePersonnalise, d);
        site.insert(ClaimSiteK::domaineStatut, QStringLiteral("pending"));
        site.insert(ClaimSiteK::domaineVerificationToken, token);
        site.insert(ClaimSiteK::domaineDnsRecords, StorefrontDomainDnsRecord::toJsonList(records));
        // The whole settings map is written back with the domain fields changed, so the other
        // settings read above are carried along.
        tx.update(ownerPath(owner), docdb::Map{{QStringLiteral("site_web"), site}});
        tx.set(mappingPath(d), mappingFields(owner, slug, false), claimMerge());
        *result = StorefrontDomainSetupResult{d, token, records, QStringLiteral("pending")};
    };
    QCoro::Task<void> running = db.runTransaction(std::move(body));
    co_await running;
    // Checked before the result is returned, since a refused run leaves the result at its
    // defaults.
    if (*refusal) throw **refusal;
    co_return *result;
}

QCoro::Task<StorefrontDomainVerifyResult> verify(docdb::Database db, DnsResolver& dns, StorefrontHostingConfig hosting, StorefrontDomainOwner owner,
                                                 HostingRegistration registration) {
    QCoro::Task<docdb::DocumentSnapshot> reading = db.doc(ownerPath(owner)).get();
    const docdb::DocumentSnapshot stored = co_await reading;
    if (!stored.exists()) throw StorefrontDomainError(QString::fromLatin1(dorvik::Code::FailedPrecondition), notFoundText(owner));
    const docdb::Value siteValue = stored.data().value(QStringLiteral("site_web"));
    docdb::Map site = siteValue.isMap() ? siteValue.toMap() : docdb::Map{};
    const QString d = StorefrontHost::normalizeDomain(claimText(site, ClaimSiteK::domainePersonnalise));
    const QString token = claimText(site, ClaimSiteK::domaineVerificationToken).trimmed();
    const QString slug = claimText(site, ClaimSiteK::slug).trimmed().toLower();
    // Having nothing to verify is thrown as an error, whereas a check that fails below is an
    // ordinary pending result with a message.
    if (d.isEmpty() || token.isEmpty()) throw StorefrontDomainError(QString::fromLatin1(dorvik::Code::FailedPrecondition), QStringLiteral("Aucun domaine à vérifier."));

    // The proof of ownership comes first: without the TXT, neither the hosting records are
    // examined nor the registration called.
    QCoro::Task<bool> txt = StorefrontDnsCheck::verifyTxtRecord(dns, d, token);
    const bool txtFound = co_await txt;
    if (!txtFound) co_return StorefrontDomainVerifyResult{false, QStringLiteral("pending"), QStringLiteral("Enregistrement TXT de vérification introuvable.")};
    // Here and in the registration an empty message means success; any other text is passed on as
    // the reason the domain stays pending.
    QCoro::Task<QString> diagnosis = StorefrontDnsCheck::hostingDnsPendingMessage(dns, hosting, d);
    QString message = co_await diagnosis;
    if (message.isEmpty()) {
        // Registration comes before the batch, so a domain the hosting service declines is not
        // marked active. If the commit then fails, the stored status is still pending and a new
        // verification calls the registration again.
        QCoro::Task<QString> registering = registration(d, owner);
        message = co_await registering;
        if (message.isEmpty()) {
            site.insert(ClaimSiteK::domaineStatut, ClaimSiteK::domaineActive);
            // One batch covers the settings, the public document and the mapping, so the three
            // change to active together.
            docdb::WriteBatch batch = db.batch();
            batch.update(db.doc(ownerPath(owner)), docdb::Map{{QStringLiteral("site_web"), site}});
            batch.set(db.doc(publicPath(owner)),
                      docdb::Map{{ClaimSiteK::domainePersonnalise, d},
                                 {ClaimSiteK::domaineStatut, ClaimSiteK::domaineActive},
                                 {ClaimMapK::updatedAt, docdb::FieldValue::serverTimestamp()}},
                      claimMerge());
            batch.set(db.doc(mappingPath(d)), mappingFields(owner, slug, true), claimMerge());
            QCoro::Task<void> writing = batch.commit();
            co_await writing;
            co_return StorefrontDomainVerifyResult{true, ClaimSiteK::domaineActive, QStringLiteral("Domaine connecté avec succès.")};
        }
    }
    // Reached when the DNS diagnosis or the registration gave a message; nothing has been written
    // by then.
    co_return StorefrontDomainVerifyResult{false, QStringLiteral("pending"), message};
}

}  // namespace StorefrontDomainClaim
