/*
 * Sets up and verifies custom storefront domains through back-end callables and, where that is
 * allowed, on the device itself with the database and DNS. Each set-up or verify coroutine parses
 * the answer map, or keeps the exception until fallsBackLocally chooses between rethrowing it and
 * the local path. callCallable turns back-end codes into typed exceptions, and the choice further
 * up rests on those types. The boutique methods try two callable names in turn, the enterprise
 * ones a single name. Both local paths use registerHostingDomain, which reports ordinary failures
 * as text instead of throwing.
 */
#include "storefront/storefront_domain_service.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "foundation/record_fields.h"
#include "foundation/storefront_host.h"
#include "platform/deployment_settings.h"
#include "session/callable_functions.h"

#include <stdexcept>

namespace {
// Codes that count as a refusal: they are not retried, they end the search through callable names
// and they do not lead to local work. callCallable and isBusinessFailure share the list, so a code
// added here changes both.
const QStringList kDomainBusinessCodes = {QStringLiteral("invalid-argument"), QStringLiteral("already-exists"), QStringLiteral("failed-precondition"),
                                          QStringLiteral("permission-denied"), QStringLiteral("unauthenticated")};
// isBusinessFailure looks for these in lower-cased text, so an entry containing a capital would
// not match.
const QStringList kDomainBusinessPhrases = {QStringLiteral("déjà utilisé"), QStringLiteral("activez d'abord"), QStringLiteral("invalide"),
                                            QStringLiteral("accès refusé"), QStringLiteral("authentification")};

// A value that has no text form reads as the empty string.
QString domainServiceText(const docdb::Map& m, const QString& key) { return records::textForm(m.value(key)).value_or(QString()); }

// An exception_ptr can be inspected only by rethrowing it, so failure must not be null. The
// specific types come before std::exception because the first matching handler wins.
QString domainFailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const StorefrontDomainFunctionNotFound& e) {
        return e.text();
    } catch (const StorefrontDomainCloudUnavailable& e) {
        return e.text();
    } catch (const StorefrontDomainError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

QString domainLogText(const docdb::Map& m) { return QString::fromUtf8(docdb::json::write(docdb::Value(m))); }

void logDomainVerifyResult(const QString& label, const StorefrontDomainVerifyResult& r) {
    if (r.verified)
        qCDebug(lcStorefrontDomain).noquote() << label + QStringLiteral(" — domaine vérifié (statut: ") + r.status + QStringLiteral(")");
    else
        qCDebug(lcStorefrontDomain).noquote() << label + QStringLiteral(" — en attente: ") + r.message.value_or(QStringLiteral("pending")) +
                                                     QStringLiteral(" (statut: ") + r.status + QStringLiteral(")");
}

// Without a domain the key is left out altogether rather than sent empty; the verify calls rely on
// this and send the owner's id alone.
docdb::Map domainPayload(const QString& ownerKey, const QString& id, const std::optional<QString>& domain) {
    docdb::Map m{{ownerKey, id}};
    if (domain) m.insert(QStringLiteral("domain"), *domain);
    return m;
}
}  // namespace

// The callables, resolver, clock and settings are borrowed and must outlive the service; ownDns_
// stays null here.
StorefrontDomainService::StorefrontDomainService(CallableFunctions& callable, DnsResolver& dns, platform::Clock& clock, docdb::Database db,
                                                 const platform::DeploymentSettings& settings)
    : callable_(callable), dns_(&dns), clock_(clock), db_(std::move(db)), settings_(settings) {}

// dns_ points into ownDns_, which works because the class declares ownDns_ first and members are
// initialised in declaration order. Swapping the two declarations would make dns_ read a pointer
// not yet built.
StorefrontDomainService::StorefrontDomainService(CallableFunctions& callable, platform::HttpClient& http, platform::Clock& clock, docdb::Database db,
                                                 const platform::DeploymentSettings& settings)
    : callable_(callable),
      ownDns_(std::make_unique<DohDnsResolver>(http, StorefrontHostingConfig::from(settings).dohResolverUrl)),
      dns_(ownDns_.get()),
      clock_(clock),
      db_(std::move(db)),
      settings_(settings) {}

StorefrontDomainService::~StorefrontDomainService() = default;

// The configuration is built from the settings on each call, whereas the resolver made by the
// second constructor takes its address once.
StorefrontHostingConfig StorefrontDomainService::hosting() const { return StorefrontHostingConfig::from(settings_); }

std::vector<StorefrontDomainDnsRecord> StorefrontDomainService::defaultDnsRecords(const QString& domain, const QString& token,
                                                                                 StorefrontDnsZoneMode zoneMode) const {
    return StorefrontDnsRecords::defaultDnsRecords(domain, token, hosting(), zoneMode);
}

std::vector<StorefrontDomainDnsRecord> StorefrontDomainService::normalizeDnsRecords(const QString& domain,
                                                                                   const std::vector<StorefrontDomainDnsRecord>& records,
                                                                                   StorefrontDnsZoneMode zoneMode) const {
    return StorefrontDnsRecords::normalizeDnsRecords(domain, records, zoneMode, hosting());
}

// Works on a copy, so the caller's map keeps its full token. "abcdefgh" becomes "abcd…", while an
// empty token stays empty with no ellipsis.
docdb::Map StorefrontDomainService::safeResult(const docdb::Map& result) {
    docdb::Map out = result;
    const QString key = QStringLiteral("token");
    if (out.contains(key)) {
        const QString token = domainServiceText(out, key);
        out.insert(key, token.isEmpty() ? QString() : token.left(4) + QStringLiteral("…"));
    }
    return out;
}

// A StorefrontDomainError with a listed code is decided at once. Otherwise its message, or what()
// for other types, is searched for the phrases: "Domaine invalide." contains "invalide" and so
// counts as a refusal.
bool StorefrontDomainService::isBusinessFailure(const std::exception& e) {
    QString text = QString::fromUtf8(e.what());
    if (const auto* refused = dynamic_cast<const StorefrontDomainError*>(&e)) {
        if (kDomainBusinessCodes.contains(refused->code())) return true;
        text = refused->message();
    }
    text = text.toLower();
    for (const QString& phrase : kDomainBusinessPhrases)
        if (text.contains(phrase)) return true;
    return false;
}

// Each pass of the loop returns the result, throws or waits and tries again. The parameters are
// taken by value because the coroutine needs them after it suspends, when a caller's temporaries
// may be gone.
QCoro::Task<docdb::Map> StorefrontDomainService::callCallable(QString name, docdb::Map payload) {
    for (int attempt = 0;; ++attempt) {
        // Logged on the first attempt only, so retries don't repeat the payload.
        if (attempt == 0) qCDebug(lcStorefrontDomain).noquote() << QStringLiteral("Callable ") + name + QStringLiteral(" — payload: ") + domainLogText(payload);
        QString code;
        QString message;
        try {
            QCoro::Task<docdb::Map> calling = callable_.call(name, payload);
            docdb::Map result = co_await calling;
            qCDebug(lcStorefrontDomain).noquote() << name + QStringLiteral(" — succès: ") + domainLogText(safeResult(result));
            co_return result;
        } catch (const CallableError& e) {
            // The code and message are copied out because C++ forbids co_await inside a catch
            // handler, and the retry pause below has to wait.
            code = e.code();
            message = e.message();
        }
        // The code stands in for a missing message, so the error shown to the owner is not blank.
        if (kDomainBusinessCodes.contains(code)) throw StorefrontDomainError(code, message.isEmpty() ? code : message);
        if (code == QLatin1String("not-found")) {
            qCDebug(lcStorefrontDomain).noquote() << name + QStringLiteral(" introuvable (SDK)");
            throw StorefrontDomainFunctionNotFound();
        }
        // Attempts 0, 1 and 2 are followed by waits of 1000, 2000 and 3000 ms. A fourth refusal,
        // at attempt 3, skips this branch and ends as StorefrontDomainCloudUnavailable, so there
        // are at most four calls.
        if (code == QLatin1String("resource-exhausted") && attempt < kRetries) {
            const int ms = (attempt + 1) * 1000;
            qCDebug(lcStorefrontDomain).noquote() << name + QStringLiteral(" saturé — nouvel essai dans %1ms (%2/%3)").arg(ms).arg(attempt + 1).arg(kRetries);
            QCoro::Task<void> pause = platform::sleepFor(ms, clock_);
            co_await pause;
            continue;
        }
        qCDebug(lcStorefrontDomain).noquote() << name + QStringLiteral(" indisponible (") + code + QStringLiteral("): ") + message;
        throw StorefrontDomainCloudUnavailable(code);
    }
}

// Names are tried strictly in order, each with callCallable's own retries. When none answers, the
// last failure is the one rethrown, hiding earlier ones: an unavailable first name followed by an
// unknown second one surfaces as not found. An empty list also ends as not found.
QCoro::Task<docdb::Map> StorefrontDomainService::callFunctionWithFallback(QStringList names, docdb::Map payload) {
    std::exception_ptr last;
    for (const QString& name : names) {
        try {
            QCoro::Task<docdb::Map> calling = callCallable(name, payload);
            docdb::Map result = co_await calling;
            co_return result;
        } catch (const std::logic_error&) {
            // This handler has to stay ahead of the one for std::exception, the base of
            // std::logic_error, or the error would be logged and the next name tried.
            throw;  // a programming error
        } catch (const std::exception& e) {
            // A refusal must not be put to the next name, which could answer differently and hide
            // it.
            if (isBusinessFailure(e)) throw;
            last = std::current_exception();
            qCDebug(lcStorefrontDomain).noquote() << name + QStringLiteral(" ignoré (") + domainFailureText(last) + QStringLiteral(") — essai suivant");
        }
    }
    if (last) std::rethrow_exception(last);
    throw StorefrontDomainFunctionNotFound();
}

// Tolerates a partial answer: entries of records that aren't maps are skipped, a missing domain
// becomes the normalized typed one, a missing token becomes empty and a missing status "pending".
StorefrontDomainSetupResult StorefrontDomainService::parseSetupResult(const docdb::Map& result, const QString& typedDomain) {
    StorefrontDomainSetupResult r;
    const docdb::Value records = result.value(QStringLiteral("records"));
    if (records.isArray())
        for (const docdb::Value& e : records.toArray())
            if (e.isMap()) r.records.push_back(StorefrontDomainDnsRecord::fromJson(e.toMap()));
    r.domain = records::textForm(result.value(QStringLiteral("domain"))).value_or(StorefrontHost::normalizeDomain(typedDomain));
    r.token = domainServiceText(result, QStringLiteral("token"));
    r.status = records::textForm(result.value(QStringLiteral("status"))).value_or(QStringLiteral("pending"));
    return r;
}

StorefrontDomainVerifyResult StorefrontDomainService::parseVerifyResult(const docdb::Map& result) {
    StorefrontDomainVerifyResult r;
    const docdb::Value verified = result.value(QStringLiteral("verified"));
    // Only a boolean true verifies the domain; the text "true" or the number 1 leaves it
    // unverified.
    r.verified = verified.isBool() && verified.toBool();
    r.status = records::textForm(result.value(QStringLiteral("status"))).value_or(QStringLiteral("pending"));
    r.message = records::textForm(result.value(QStringLiteral("message")));
    return r;
}

// Unknown callables, technical failures and transport failures allow local work; refusals and
// everything else do not. A "resource-exhausted" that outlasts its retries arrives as
// StorefrontDomainCloudUnavailable and so allows it too. An address made only of spaces counts as
// unset.
bool StorefrontDomainService::fallsBackLocally(std::exception_ptr failure) const {
    // With the shared server other devices write the same documents: its answer is final.
    if (!settings_.value(platform::Setting::apiBaseUrl).trimmed().isEmpty()) return false;
    try {
        std::rethrow_exception(failure);
    } catch (const StorefrontDomainFunctionNotFound&) {
        return true;
    } catch (const StorefrontDomainCloudUnavailable&) {
        return true;
    } catch (const CallableTransportError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The failure is stored and handled after the try block because the local path needs co_await,
// which a catch handler cannot contain. Catching everything loses nothing, since fallsBackLocally
// returns false for unexpected types and they are rethrown. The normalized domain serves both the
// payload and the local claim.
QCoro::Task<StorefrontDomainSetupResult> StorefrontDomainService::setupDomain(QString boutiqueId, QString domain) {
    const QString d = StorefrontHost::normalizeDomain(domain);
    std::exception_ptr failure;
    try {
        QCoro::Task<docdb::Map> calling = callFunctionWithFallback({QStringLiteral("provisionStorefrontCustomDomain"), QStringLiteral("setupStorefrontDomain")},
                                                                   domainPayload(QStringLiteral("boutiqueId"), boutiqueId, d));
        const docdb::Map result = co_await calling;
        co_return parseSetupResult(result, domain);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!fallsBackLocally(failure)) std::rethrow_exception(failure);
    qCDebug(lcStorefrontDomain).noquote() << QStringLiteral("Cloud boutique indisponible (") + domainFailureText(failure) + QStringLiteral(") — repli local");
    QCoro::Task<StorefrontDomainSetupResult> local = setupLocally({StorefrontDomainOwner::Kind::boutique, boutiqueId}, d);
    co_return co_await local;
}

// Takes no domain: the back end and the local path are both given only the boutique's id.
QCoro::Task<StorefrontDomainVerifyResult> StorefrontDomainService::verifyDomain(QString boutiqueId) {
    std::exception_ptr failure;
    try {
        QCoro::Task<docdb::Map> calling = callFunctionWithFallback({QStringLiteral("getStorefrontCustomDomainStatus"), QStringLiteral("verifyStorefrontDomain")},
                                                                   domainPayload(QStringLiteral("boutiqueId"), boutiqueId, std::nullopt));
        const docdb::Map result = co_await calling;
        co_return parseVerifyResult(result);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!fallsBackLocally(failure)) std::rethrow_exception(failure);
    qCDebug(lcStorefrontDomain).noquote() << QStringLiteral("Cloud vérification boutique indisponible (") + domainFailureText(failure) +
                                                 QStringLiteral(") — repli DNS local");
    QCoro::Task<StorefrontDomainVerifyResult> local = verifyLocally(QStringLiteral("verifyBoutiqueDomainLocally"), {StorefrontDomainOwner::Kind::boutique, boutiqueId});
    co_return co_await local;
}

// The domain comes first here but second in setupDomain. Both arguments are QString, so swapped
// ones would compile without complaint.
QCoro::Task<StorefrontDomainSetupResult> StorefrontDomainService::setupEnterpriseDomain(QString domain, QString entrepriseId) {
    const QString d = StorefrontHost::normalizeDomain(domain);
    std::exception_ptr failure;
    try {
        QCoro::Task<docdb::Map> calling =
            callCallable(QStringLiteral("setupStorefrontEnterpriseDomain"), domainPayload(QStringLiteral("entrepriseId"), entrepriseId, d));
        const docdb::Map result = co_await calling;
        co_return parseSetupResult(result, domain);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!fallsBackLocally(failure)) std::rethrow_exception(failure);
    qCDebug(lcStorefrontDomain).noquote() << QStringLiteral("setupStorefrontEnterpriseDomain indisponible (") + domainFailureText(failure) +
                                                 QStringLiteral(") — repli local");
    QCoro::Task<StorefrontDomainSetupResult> local = setupLocally({StorefrontDomainOwner::Kind::entreprise, entrepriseId}, d);
    co_return co_await local;
}

// With a single callable name, an unknown function goes straight to the fallsBackLocally decision.
QCoro::Task<StorefrontDomainVerifyResult> StorefrontDomainService::verifyEnterpriseDomain(QString entrepriseId) {
    std::exception_ptr failure;
    try {
        QCoro::Task<docdb::Map> calling =
            callCallable(QStringLiteral("verifyStorefrontEnterpriseDomain"), domainPayload(QStringLiteral("entrepriseId"), entrepriseId, std::nullopt));
        const docdb::Map result = co_await calling;
        co_return parseVerifyResult(result);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!fallsBackLocally(failure)) std::rethrow_exception(failure);
    qCDebug(lcStorefrontDomain).noquote() << QStringLiteral("verifyStorefrontEnterpriseDomain indisponible (") + domainFailureText(failure) +
                                                 QStringLiteral(") — repli DNS local");
    QCoro::Task<StorefrontDomainVerifyResult> local =
        verifyLocally(QStringLiteral("verifyEnterpriseDomainLocally"), {StorefrontDomainOwner::Kind::entreprise, entrepriseId});
    co_return co_await local;
}

// Not a coroutine itself: it hands back the claim's own task, and this class makes no back-end
// call for it.
QCoro::Task<bool> StorefrontDomainService::isDomainAvailable(QString domain, QString boutiqueId) {
    return StorefrontDomainClaim::isAvailable(db_, std::move(domain), {StorefrontDomainOwner::Kind::boutique, std::move(boutiqueId)});
}

QCoro::Task<bool> StorefrontDomainService::isEnterpriseDomainAvailable(QString domain, QString entrepriseId) {
    return StorefrontDomainClaim::isAvailable(db_, std::move(domain), {StorefrontDomainOwner::Kind::entreprise, std::move(entrepriseId)});
}

// Returns the empty string on success and otherwise a French explanation, so callers must test the
// text rather than wait for an exception.
QCoro::Task<QString> StorefrontDomainService::registerHostingDomain(QString domain, StorefrontDomainOwner owner) {
    const QString d = StorefrontHost::normalizeDomain(domain);
    if (d.isEmpty()) co_return QStringLiteral("Domaine invalide.");
    docdb::Map payload;
    // An owner without an id is left out of the payload, and the domain is sent alone.
    if (!owner.id.isEmpty()) payload.insert(owner.isBoutique() ? QStringLiteral("boutiqueId") : QStringLiteral("entrepriseId"), owner.id);
    payload.insert(QStringLiteral("domain"), d);
    try {
        QCoro::Task<docdb::Map> calling = callCallable(QStringLiteral("registerStorefrontHostingDomain"), payload);
        const docdb::Map result = co_await calling;
        const docdb::Value registered = result.value(QStringLiteral("registered"));
        // An answer without a boolean true is treated as unconfirmed, even though the call itself
        // succeeded.
        if (registered.isBool() && registered.toBool()) {
            qCDebug(lcStorefrontDomain).noquote() << QStringLiteral("Hébergement enregistré pour ") + d;
            co_return QString();
        }
        // The back end's own reason when it gives one ("Hébergement non configuré : ...").
        const QString reason = records::textForm(result.value(QStringLiteral("message"))).value_or(QString()).trimmed();
        co_return reason.isEmpty() ? QStringLiteral("Enregistrement de l'hébergement non confirmé.") : reason;
    } catch (const StorefrontDomainFunctionNotFound&) {
        co_return QStringLiteral("Enregistrement de l'hébergement indisponible (fonction non déployée). Contactez l'administrateur Dorvik.");
    } catch (const StorefrontDomainCloudUnavailable& e) {
        co_return QStringLiteral("Enregistrement de l'hébergement échoué (") + e.cloudCode() + QStringLiteral(").");
    } catch (const StorefrontDomainError& e) {
        co_return QStringLiteral("Enregistrement de l'hébergement échoué: ") + e.message();
    } catch (const std::logic_error&) {
        // Placed before the std::exception handler so that a programming error still escapes
        // instead of becoming a message.
        throw;
    } catch (const std::exception& e) {
        co_return QStringLiteral("Enregistrement de l'hébergement échoué: ") + QString::fromUtf8(e.what());
    }
}

// The claim comes first because registration uses the domain it returns. A registration message is
// only logged, so set-up still succeeds with its records when hosting could not be registered.
QCoro::Task<StorefrontDomainSetupResult> StorefrontDomainService::setupLocally(StorefrontDomainOwner owner, QString d) {
    QCoro::Task<StorefrontDomainSetupResult> claiming = StorefrontDomainClaim::setUp(db_, owner, d, hosting());
    StorefrontDomainSetupResult result = co_await claiming;
    QCoro::Task<QString> registering = registerHostingDomain(result.domain, owner);
    const QString message = co_await registering;
    if (!message.isEmpty())
        qCDebug(lcStorefrontDomain).noquote() << (owner.isBoutique() ? QStringLiteral("Setup boutique — ") : QStringLiteral("Setup entreprise — ")) + message;
    co_return result;
}

// Hands registerHostingDomain to the claim as a callback. The lambda captures this, and the
// coroutine works on the service's members, so the service must stay alive until the task
// finishes.
QCoro::Task<StorefrontDomainVerifyResult> StorefrontDomainService::verifyLocally(QString label, StorefrontDomainOwner owner) {
    StorefrontDomainClaim::HostingRegistration registration = [this](QString domain, StorefrontDomainOwner who) {
        return registerHostingDomain(std::move(domain), std::move(who));
    };
    QCoro::Task<StorefrontDomainVerifyResult> verifying = StorefrontDomainClaim::verify(db_, *dns_, hosting(), owner, registration);
    const StorefrontDomainVerifyResult result = co_await verifying;
    logDomainVerifyResult(label, result);
    co_return result;
}
