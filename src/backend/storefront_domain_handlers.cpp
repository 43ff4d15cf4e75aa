/*
 * Answers the calls that attach a custom domain to the storefront of a shop or an enterprise. A
 * request first passes through domainOwnerOf, which settles whose storefront is meant and whether
 * the caller may manage it; nothing else runs without that owner. The work then splits into
 * registering with the web server, unregistering, claiming a domain, and verifying a claim. The
 * stored domain mapping decides who holds a name, while the optional registrar in
 * ctx->deps.hosting decides whether it is served, so a claim can succeed while its hosting does
 * not.
 */
#include "backend/storefront_domain_handlers.h"

#include "backend/backend_context.h"
#include "backend/hosting_registrar.h"
#include "backend/produit_ai_creation.h"
#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "foundation/storefront_dns_check.h"
#include "foundation/storefront_host.h"
#include "session/storefront_domain_claim.h"

using docdb::Map;
using docdb::Value;

namespace backend {

namespace {
const QString kProvisionDomain = QStringLiteral("provisionStorefrontCustomDomain");
const QString kSetupDomain = QStringLiteral("setupStorefrontDomain");
// Takes the same path as the two verify names: asking for the status runs a full verification.
const QString kDomainStatus = QStringLiteral("getStorefrontCustomDomainStatus");
const QString kVerifyDomain = QStringLiteral("verifyStorefrontDomain");
const QString kSetupEnterpriseDomain = QStringLiteral("setupStorefrontEnterpriseDomain");
const QString kVerifyEnterpriseDomain = QStringLiteral("verifyStorefrontEnterpriseDomain");
const QString kRegisterHosting = QStringLiteral("registerStorefrontHostingDomain");
const QString kUnregisterHosting = QStringLiteral("unregisterStorefrontHostingDomain");
// No web server is configured to take custom domains: only the installation's operator can
// change that, so the owner is not left waiting on a "pending" that never moves.
const QString kHostingNotConfigured = QStringLiteral("Hébergement non configuré : l'opérateur de l'installation doit configurer le serveur web des vitrines.");
// Used when a registrar is configured but answers false, as opposed to there being none.
const QString kHostingUnconfirmed = QStringLiteral("Enregistrement de l'hébergement non confirmé.");

// A missing field, or one textForm gives no text for, reads as empty, so callers test only
// isEmpty().
QString domainRequestText(const Map& m, const QString& key) { return records::textForm(m.value(key)).value_or(QString()).trimmed(); }

// The error's own code goes to the client unchanged; only the HTTP status is derived here.
// "permission-denied" gives 403, "unauthenticated" 401, and every other code, such as
// "invalid-argument", falls to 400.
ApiAnswer domainRefusal(const StorefrontDomainError& e) {
    const int status = e.code() == QLatin1String("permission-denied") ? 403 : e.code() == QLatin1String("unauthenticated") ? 401 : 400;
    return callableError(status, e.code(), e.message());
}

// The owner the request names, when the caller may manage its storefront.
QCoro::Task<std::optional<StorefrontDomainOwner>> domainOwnerOf(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    QCoro::Task<bool> may = callerMay(ctx, caller.record, caller.entrepriseId, UserAction::gererSiteVitrine);
    const bool allowed = co_await may;
    if (!allowed) co_return std::nullopt;
    // A shop id takes precedence over an enterprise id. When the shop is not found among the
    // caller's, the request is refused rather than falling back to the enterprise.
    const QString shopId = domainRequestText(request, QStringLiteral("boutiqueId"));
    if (!shopId.isEmpty()) {
        QCoro::Task<std::optional<Map>> reading = callersShop(ctx, caller.entrepriseId, shopId);
        const std::optional<Map> shop = co_await reading;
        if (!shop) co_return std::nullopt;
        co_return StorefrontDomainOwner{StorefrontDomainOwner::Kind::boutique, shopId};
    }
    const QString enterpriseId = domainRequestText(request, QStringLiteral("entrepriseId"));
    // The enterprise must be named explicitly and be the caller's own; leaving it out does not
    // default to his.
    if (enterpriseId.isEmpty() || enterpriseId != caller.entrepriseId) co_return std::nullopt;
    co_return StorefrontDomainOwner{StorefrontDomainOwner::Kind::entreprise, enterpriseId};
}

// Returns an empty string on success, otherwise the message explaining why the domain is not
// served. Callers test emptiness for the outcome, so a failure must never return an empty text.
QCoro::Task<QString> registerWithHosting(std::shared_ptr<BackendContext> ctx, QString domain) {
    const QString d = StorefrontHost::normalizeDomain(domain);
    if (d.isEmpty()) co_return QStringLiteral("Domaine invalide.");
    if (!ctx->deps.hosting) co_return kHostingNotConfigured;
    QCoro::Task<bool> registering = ctx->deps.hosting->registerDomain(d);
    const bool registered = co_await registering;
    co_return registered ? QString() : kHostingUnconfirmed;
}

// Whether the domain is no longer served; a domain another owner holds is left alone.
QCoro::Task<bool> unregisterFromHosting(std::shared_ptr<BackendContext> ctx, StorefrontDomainOwner owner, QString domain) {
    // False covers several cases: an unusable name, no registrar, a mapping held by another owner,
    // or the registrar's own refusal. The mapping is read again here because the setup path calls
    // this without checking it first.
    const QString d = StorefrontHost::normalizeDomain(domain);
    if (d.isEmpty() || !ctx->deps.hosting) co_return false;
    QCoro::Task<docdb::DocumentSnapshot> readingMapping = ctx->db().doc(Collections::domainesVitrine + QLatin1Char('/') + d).get();
    const docdb::DocumentSnapshot mapping = co_await readingMapping;
    if (!StorefrontDomainClaim::mappingFreeFor(mapping.exists(), mapping.data(), owner)) co_return false;
    QCoro::Task<bool> leaving = ctx->deps.hosting->unregisterDomain(d);
    co_return co_await leaving;
}

// The custom domain the owner's settings name now, empty when none or unreadable.
QCoro::Task<QString> storedDomainOf(std::shared_ptr<BackendContext> ctx, StorefrontDomainOwner owner) {
    // The owner's kind picks the collection, and the settings sit in the document's "site_web"
    // map. The result is normalized like the requested domain, so that setup can compare the two
    // directly.
    const QString path = (owner.isBoutique() ? Collections::boutiques : Collections::entreprises) + QLatin1Char('/') + owner.id;
    QCoro::Task<docdb::DocumentSnapshot> reading = ctx->db().doc(path).get();
    const docdb::DocumentSnapshot stored = co_await reading;
    const docdb::Value site = stored.data().value(QStringLiteral("site_web"));
    if (!site.isMap()) co_return QString();
    co_return StorefrontHost::normalizeDomain(domainRequestText(site.toMap(), QStringLiteral("domaine_personnalise")));
}

Map setupAnswer(const StorefrontDomainSetupResult& r) {
    return Map{{QStringLiteral("domain"), r.domain},
               {QStringLiteral("token"), r.token},
               {QStringLiteral("records"), StorefrontDomainDnsRecord::toJsonList(r.records)},
               {QStringLiteral("status"), r.status}};
}
}  // namespace

// Must stay in step with the branches of storefrontDomainCallable: a name accepted here but tested
// in none of them would fall through to verification.
bool isStorefrontDomainCallable(const QString& name) {
    return name == kProvisionDomain || name == kSetupDomain || name == kDomainStatus || name == kVerifyDomain || name == kSetupEnterpriseDomain ||
           name == kVerifyEnterpriseDomain || name == kRegisterHosting || name == kUnregisterHosting;
}

// Expects a name that isStorefrontDomainCallable accepts. Refusals come back as answers;
// exceptions other than StorefrontDomainError go through to whoever awaits this.
QCoro::Task<ApiAnswer> storefrontDomainCallable(std::shared_ptr<BackendContext> ctx, Caller caller, QString name, Map request) {
    // Dropping the other kind's id matters because domainOwnerOf prefers a shop: an enterprise
    // call carrying a stray boutiqueId would otherwise act on that shop, and a shop call without
    // its id would act on the enterprise. The two hosting calls keep both ids, as they serve
    // either kind.
    const bool forEnterprise = name == kSetupEnterpriseDomain || name == kVerifyEnterpriseDomain;
    // Each callable names its own kind of owner.
    if (forEnterprise) request.remove(QStringLiteral("boutiqueId"));
    else if (name != kRegisterHosting && name != kUnregisterHosting) request.remove(QStringLiteral("entrepriseId"));
    QCoro::Task<std::optional<StorefrontDomainOwner>> finding = domainOwnerOf(ctx, caller, request);
    const std::optional<StorefrontDomainOwner> owner = co_await finding;
    if (!owner) co_return callableError(403, QStringLiteral("permission-denied"), QStringLiteral("Accès refusé."));
    const StorefrontHostingConfig hosting = StorefrontHostingConfig::from(ctx->settings());
    // May be empty. The hosting branches validate it themselves, setup hands it to setUp, and
    // verification does not use it.
    const QString domain = StorefrontHost::normalizeDomain(domainRequestText(request, QStringLiteral("domain")));

    if (name == kRegisterHosting) {
        // Only a domain the owner has claimed: the hosting service is not told of another's.
        if (!StorefrontHost::isValidDomain(domain)) co_return callableError(400, QStringLiteral("invalid-argument"), QStringLiteral("Domaine invalide."));
        QCoro::Task<docdb::DocumentSnapshot> readingMapping = ctx->db().doc(Collections::domainesVitrine + QLatin1Char('/') + domain).get();
        const docdb::DocumentSnapshot mapping = co_await readingMapping;
        // Registration needs a mapping that exists and holds data, besides being free for this
        // owner. Unregistration below leaves absence to mappingFreeFor.
        if (!mapping.exists() || mapping.data().isEmpty() || !StorefrontDomainClaim::mappingFreeFor(true, mapping.data(), *owner))
            co_return callableError(403, QStringLiteral("permission-denied"), QStringLiteral("Accès refusé."));
        QCoro::Task<QString> registering = registerWithHosting(ctx, domain);
        const QString message = co_await registering;
        // A registrar failure is still a successful call: "registered" is false and "message" says
        // why. On success the message is null.
        co_return callableResult(Map{{QStringLiteral("registered"), message.isEmpty()},
                                     {QStringLiteral("configured"), ctx->deps.hosting != nullptr},
                                     {QStringLiteral("message"), message.isEmpty() ? Value() : Value(message)}});
    }
    if (name == kUnregisterHosting) {
        // A dropped domain: no longer served, unless another owner has claimed it since.
        if (!StorefrontHost::isValidDomain(domain)) co_return callableError(400, QStringLiteral("invalid-argument"), QStringLiteral("Domaine invalide."));
        QCoro::Task<docdb::DocumentSnapshot> readingMapping = ctx->db().doc(Collections::domainesVitrine + QLatin1Char('/') + domain).get();
        const docdb::DocumentSnapshot mapping = co_await readingMapping;
        // Checked here as well as in unregisterFromHosting, which would only return false: the
        // client gets a 403 for another's domain.
        if (!StorefrontDomainClaim::mappingFreeFor(mapping.exists(), mapping.data(), *owner))
            co_return callableError(403, QStringLiteral("permission-denied"), QStringLiteral("Accès refusé."));
        QCoro::Task<bool> leaving = unregisterFromHosting(ctx, *owner, domain);
        const bool unregistered = co_await leaving;
        // With a registrar present, "unregistered" may be false while the message stays null.
        co_return callableResult(Map{{QStringLiteral("unregistered"), unregistered},
                                     {QStringLiteral("configured"), ctx->deps.hosting != nullptr},
                                     {QStringLiteral("message"), ctx->deps.hosting ? Value() : Value(kHostingNotConfigured)}});
    }
    // Set only by the catch below. Every path through the try returns or throws, so it holds a
    // value whenever the last line is reached.
    std::optional<StorefrontDomainError> refusal;
    try {
        if (name == kProvisionDomain || name == kSetupDomain || name == kSetupEnterpriseDomain) {
            // Read before the claim: after setUp, the settings can't be relied on to name the old
            // domain.
            QCoro::Task<QString> readingPrevious = storedDomainOf(ctx, *owner);
            const QString previous = co_await readingPrevious;
            QCoro::Task<StorefrontDomainSetupResult> claiming = StorefrontDomainClaim::setUp(ctx->db(), *owner, domain, hosting);
            const StorefrontDomainSetupResult result = co_await claiming;
            QCoro::Task<QString> registering = registerWithHosting(ctx, result.domain);
            const QString message = co_await registering;
            // A hosting failure does not undo the claim or change the answer; it is only logged.
            if (!message.isEmpty()) qCDebug(lcStorefrontDomain).noquote() << QStringLiteral("Setup — ") + message;
            // With no previous domain, or the same one set up again, nothing is withdrawn;
            // unregistering in the second case would drop the domain just registered. The new name
            // is registered before the old one leaves, and the outcome of the withdrawal is
            // ignored.
            if (!previous.isEmpty() && previous != result.domain) {
                // The domain it replaces is no longer the owner's storefront.
                QCoro::Task<bool> leaving = unregisterFromHosting(ctx, *owner, previous);
                co_await leaving;
            }
            co_return callableResult(setupAnswer(result));
        }
        // Reached by the status call and both verify calls. The resolver lives in this coroutine's
        // frame, so it outlasts the awaited verification.
        DohDnsResolver dns(ctx->http(), hosting.dohResolverUrl);
        // The owner argument is ignored, as registerWithHosting needs only the name. That
        // coroutine takes the context and the domain by value, so its task stays valid after the
        // lambda has returned.
        StorefrontDomainClaim::HostingRegistration registration = [ctx](QString d, StorefrontDomainOwner) { return registerWithHosting(ctx, std::move(d)); };
        QCoro::Task<StorefrontDomainVerifyResult> verifying = StorefrontDomainClaim::verify(ctx->db(), dns, hosting, *owner, registration);
        const StorefrontDomainVerifyResult result = co_await verifying;
        Map answer{{QStringLiteral("verified"), result.verified}, {QStringLiteral("status"), result.status}};
        // The key is present even without a message, with a null value.
        answer.insert(QStringLiteral("message"), result.message ? Value(*result.message) : Value());
        co_return callableResult(answer);
    } catch (const StorefrontDomainError& e) {
        refusal = e;
    }
    co_return domainRefusal(*refusal);
}

}  // namespace backend
