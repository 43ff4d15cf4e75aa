/*
 * Runs the set-up and verification of a storefront's custom domain over a private copy of the
 * settings, held in one variant for a shop or an enterprise. fields() gives both kinds the same
 * shape to read, while takeAndReport() and takeWithoutDomain() change the copy and tell the
 * owner's callback. prepare() and verify() are coroutines that share the busy flags, so one runs
 * at a time, and they look at their QPointer again after each wait. The DNS records shown live
 * apart in displayed_, because they follow the chosen zone mode and can differ from the stored
 * ones.
 */
#include "storefront/site_web_domain_section_state.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/error_texts.h"
#include "foundation/offline_safe.h"
#include "foundation/storefront_urls.h"
#include "foundation/write_guard_service.h"
#include "platform/clipboard.h"
#include "session/storefront_domain_claim.h"
#include "storefront/storefront_domain_service.h"
#include "storefront/storefront_enterprise_service.h"

namespace {
// The failure's own text: the owner's French refusal, a translated key, else the write guard's.
QString domainSectionFailureText(const std::exception_ptr& error) {
    // Rethrowing is how the stored exception's type is found. A domain error with a blank message,
    // and every other exception, is swallowed here and falls through to the general text below.
    try {
        std::rethrow_exception(error);
    } catch (const StorefrontDomainError& e) {
        if (!e.message().trimmed().isEmpty()) return e.message();
    } catch (...) {
    }
    return ErrorTexts::shown(error);
}
}  // namespace

// Only the callback of the settings' own kind is set. The other stays empty and is not reached,
// because later assignments replace the record inside the variant but not its kind.
SiteWebDomainSectionState::SiteWebDomainSectionState(SiteWebDomainSources sources, SiteWebBoutique settings,
                                                     std::function<void(const SiteWebBoutique&)> onChanged, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), siteWeb_(std::move(settings)), onBoutiqueChanged_(std::move(onChanged)) {
    domainText_ = fields().domaine.value_or(QString());
    displayed_ = readStoredRecords();
}

SiteWebDomainSectionState::SiteWebDomainSectionState(SiteWebDomainSources sources, SiteWebEntreprise settings,
                                                     std::function<void(const SiteWebEntreprise&)> onChanged, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), siteWeb_(std::move(settings)), onEntrepriseChanged_(std::move(onChanged)) {
    domainText_ = fields().domaine.value_or(QString());
    displayed_ = readStoredRecords();
}

SiteWebDomainSectionState::~SiteWebDomainSectionState() = default;

SiteWebDomainSectionState::DomainFields SiteWebDomainSectionState::fields() const {
    return std::visit(
        [](const auto& s) {
            return DomainFields{s.domainePersonnalise, s.domaineStatut, s.domaineVerificationToken, s.domaineDnsRecords};
        },
        siteWeb_);
}

QString SiteWebDomainSectionState::workingDomain() const {
    const std::optional<QString> stored = fields().domaine;
    // A stored domain wins over the field: while one is stored, typing another changes neither the
    // records nor the zone texts until the settings themselves change. prepare() therefore reads
    // domainText_ directly.
    return StorefrontHost::normalizeDomain(stored ? *stored : domainText_);
}

bool SiteWebDomainSectionState::isSubdomain() const {
    const QString d = workingDomain();
    return !d.isEmpty() && StorefrontHost::isSubdomain(d);
}

std::vector<StorefrontDomainDnsRecord> SiteWebDomainSectionState::readStoredRecords() const {
    std::vector<StorefrontDomainDnsRecord> records = fields().records;
    const QString d = workingDomain();
    // Without a domain there is no name to normalise the hosts against, so the records go out as
    // stored.
    if (d.isEmpty()) return records;
    return sources_.domains.normalizeDnsRecords(d, records, zoneMode_);
}

bool SiteWebDomainSectionState::mayManage() const {
    // An unset user function and a missing signed-in user both count as having no right.
    const std::optional<Utilisateur> user = sources_.user ? sources_.user() : std::nullopt;
    return user && user->can(UserAction::gererSiteVitrine, sources_.roles);
}

void SiteWebDomainSectionState::setZoneMode(StorefrontDnsZoneMode mode) {
    zoneMode_ = mode;
    const QString d = workingDomain();
    if (!d.isEmpty()) {
        const std::optional<QString> token = fields().token;
        // With a token the records can be built anew for the chosen mode. Without one, the stored
        // records are normalised for it instead. The settings are left alone and the callback is
        // not called: the mode only affects what is shown.
        if (token && !token->trimmed().isEmpty()) displayed_ = sources_.domains.defaultDnsRecords(d, *token, zoneMode_);
        else displayed_ = readStoredRecords();
    }
    emit changed();
}

std::vector<SiteWebDomainSectionState::RecordRow> SiteWebDomainSectionState::recordRows() const {
    const QString d = workingDomain();
    std::vector<RecordRow> rows;
    rows.reserve(displayed_.size());
    for (const StorefrontDomainDnsRecord& r : displayed_) {
        RecordRow row;
        row.type = r.type;
        row.hostLabel = StorefrontHost::registrarHostLabel(r.host, d, zoneMode_);
        // fullHost is filled only when it adds something to the label, so a tile can test it for
        // emptiness.
        if (r.host != row.hostLabel) row.fullHost = r.host;
        QStringList others = StorefrontHost::registrarHostAliases(r.host, d, zoneMode_);
        // The label already has its own place in the row. If it was the only alias, the list
        // becomes empty and no alias text is made.
        others.removeAll(row.hostLabel);
        if (!others.isEmpty()) row.aliasesText = trParams(QStringLiteral("public_website_domain_dns_host_aliases"),
                                                          {{QStringLiteral("aliases"), others.join(QStringLiteral(", "))}});
        row.value = r.value;
        rows.push_back(std::move(row));
    }
    return rows;
}

QString SiteWebDomainSectionState::status() const {
    const std::optional<QString> s = fields().statut;
    return s ? *s : QStringLiteral("none");
}

bool SiteWebDomainSectionState::domaineActif() const {
    return std::visit([](const auto& s) { return s.domaineActif(); }, siteWeb_);
}

QString SiteWebDomainSectionState::statusLabelKey(const QString& status) {
    if (status == QLatin1String("active")) return trKey("public_website_domain_status_active");
    if (status == QLatin1String("verified")) return trKey("public_website_domain_status_verified");
    if (status == QLatin1String("pending")) return trKey("public_website_domain_status_pending");
    return trKey("public_website_domain_status_none");
}

SiteWebDomainSectionState::Tone SiteWebDomainSectionState::statusTone(const QString& status) {
    // "verified" shares the green of "active" but keeps its own label. below() does not go by this
    // tone: it asks domaineActif() before it shows the success banner.
    if (status == QLatin1String("active") || status == QLatin1String("verified")) return Tone::green;
    if (status == QLatin1String("pending")) return Tone::orange;
    return Tone::grey;
}

QString SiteWebDomainSectionState::statusLabel() const { return T(statusLabelKey(status())); }

SiteWebDomainSectionState::Below SiteWebDomainSectionState::below() const {
    // Checked before the records, so an active domain shows the banner even while displayed_ still
    // holds rows.
    if (domaineActif()) return Below::successBanner;
    return displayed_.empty() ? Below::nothing : Below::steps;
}

int SiteWebDomainSectionState::currentStep() const { return status() == QLatin1String("pending") ? 2 : 1; }

QString SiteWebDomainSectionState::publicUrl() const {
    const QString slug = sources_.slug ? sources_.slug() : QString();
    const DomainFields f = fields();
    // The custom domain is passed on only once it is active. Until then the string is empty, so a
    // domain still being set up is not offered as the public address.
    const QString custom = domaineActif() && f.domaine ? StorefrontHost::normalizeDomain(*f.domaine) : QString();
    if (isEnterprise()) return StorefrontEnterpriseService::publicEnterpriseUrlFor(sources_.publicHost, slug, custom);
    return StorefrontService::publicStorefrontUrl(sources_.publicHost, slug, custom);
}

QString SiteWebDomainSectionState::publicUrlLabel() const {
    return T(isEnterprise() ? "public_enterprise_website_url" : "public_website_url");
}

QString SiteWebDomainSectionState::cnameTarget() const { return sources_.domains.hosting().cnameTarget; }

QString SiteWebDomainSectionState::zoneName() const { return StorefrontHost::dnsZoneName(workingDomain(), zoneMode_); }

QString SiteWebDomainSectionState::zoneHint() const {
    if (!isSubdomain()) return {};
    const QString d = workingDomain();
    if (zoneMode_ == StorefrontDnsZoneMode::delegated)
        return trParams(QStringLiteral("public_website_domain_subdomain_delegated_hint"),
                        {{QStringLiteral("zone"), zoneName()}, {QStringLiteral("ip"), sources_.domains.hosting().ipv4Address}});
    return trParams(QStringLiteral("public_website_domain_subdomain_parent_hint"),
                    {{QStringLiteral("zone"), zoneName()},
                     {QStringLiteral("label"), StorefrontHost::parentZoneHostLabel(d).value_or(QString())}});
}

QString SiteWebDomainSectionState::zoneModeZoneText() const {
    return trParams(QStringLiteral("public_website_domain_zone_mode_zone"), {{QStringLiteral("zone"), zoneName()}});
}

QString SiteWebDomainSectionState::step2Title() const {
    return trParams(QStringLiteral("public_website_domain_step_2"), {{QStringLiteral("target"), cnameTarget()}});
}

QString SiteWebDomainSectionState::step2Hint() const {
    return trParams(QStringLiteral("public_website_domain_step_2_hint"), {{QStringLiteral("target"), cnameTarget()}});
}

// An empty optional in c goes into the changes as it is. The copy is updated first, then changed()
// is emitted, then the callback runs, so both listeners read the new settings. displayed_ is not
// touched here: a caller with new records has to set it itself.
void SiteWebDomainSectionState::takeAndReport(const DomainFields& c) {
    if (auto* b = std::get_if<SiteWebBoutique>(&siteWeb_)) {
        SiteWebBoutique::Changes changes;
        changes.domainePersonnalise = c.domaine;
        changes.domaineStatut = c.statut;
        changes.domaineVerificationToken = c.token;
        // Records travel only together with a domain. verify() passes an empty list that merely
        // means it has none to report, and it must not enter the changes as if it were a new list.
        if (c.domaine) changes.domaineDnsRecords = c.records;
        *b = b->copyWith(changes);
        emit changed();
        if (onBoutiqueChanged_) onBoutiqueChanged_(*b);
    } else {
        auto& e = std::get<SiteWebEntreprise>(siteWeb_);
        SiteWebEntreprise::Changes changes;
        changes.domainePersonnalise = c.domaine;
        changes.domaineStatut = c.statut;
        changes.domaineVerificationToken = c.token;
        if (c.domaine) changes.domaineDnsRecords = c.records;
        e = e.copyWith(changes);
        emit changed();
        if (onEntrepriseChanged_) onEntrepriseChanged_(e);
    }
}

void SiteWebDomainSectionState::takeWithoutDomain() {
    // Cleared before changed() is emitted, so a view that calls below() from that signal no longer
    // finds records of the removed domain.
    displayed_.clear();
    if (auto* b = std::get_if<SiteWebBoutique>(&siteWeb_)) {
        *b = b->withoutCustomDomain();
        emit changed();
        if (onBoutiqueChanged_) onBoutiqueChanged_(*b);
    } else {
        auto& e = std::get<SiteWebEntreprise>(siteWeb_);
        e = e.withoutCustomDomain();
        emit changed();
        if (onEntrepriseChanged_) onEntrepriseChanged_(e);
    }
}

QString SiteWebDomainSectionState::blockedText() const {
    // The right is tested before the network, so a user without it gets the same refusal online
    // and offline. An empty result means the step may run.
    if (!mayManage()) return T("access_denied");
    // Set-up and verification ask the back end and the DNS: nothing to try without the network.
    if (sources_.guard.isOffline()) return T("public_website_domain_offline");
    return {};
}

void SiteWebDomainSectionState::setBusy(bool& flag, bool on) {
    // The flag is set before either signal, so slots that read preparing() or verifying() see the
    // new state.
    flag = on;
    emit busyChanged(on);
    emit changed();
}

// The task is given a QPointer to this object and not a plain pointer, because it may still be
// waiting when the object is destroyed.
void SiteWebDomainSectionState::startPrepare() { runInBackground(prepare(this)); }
void SiteWebDomainSectionState::startVerify() { runInBackground(verify(this)); }

QCoro::Task<void> SiteWebDomainSectionState::prepare(QPointer<SiteWebDomainSectionState> self) {
    // Either flag turns away both steps. There is no wait between this test and the setBusy() that
    // raises the flag, so a second press cannot start another run in between.
    if (!self || self->preparing_ || self->verifying_) co_return;
    const QString ownerId = self->sources_.ownerId ? self->sources_.ownerId().trimmed() : QString();
    if (ownerId.isEmpty()) co_return;
    const QString d = StorefrontHost::normalizeDomain(self->domainText_);
    // An emptied field is handled ahead of the validity and network tests: it is not an invalid
    // domain, and since the service is not called it also works offline. The user's right is still
    // required.
    if (d.isEmpty()) {
        // Only what the page shows changes: the stored domain stays until the service removes it.
        if (!self->mayManage()) {
            emit self->toast(false, T("access_denied"), T("error"));
            co_return;
        }
        self->takeWithoutDomain();
        co_return;
    }
    if (!StorefrontHost::isValidDomain(d)) {
        emit self->toast(false, T("public_website_domain_invalid"), T("error"));
        co_return;
    }
    if (const QString blocked = self->blockedText(); !blocked.isEmpty()) {
        emit self->toast(false, blocked, T("error"));
        co_return;
    }
    const bool enterprise = self->isEnterprise();
    StorefrontDomainService& domains = self->sources_.domains;
    self->setBusy(self->preparing_, true);
    std::exception_ptr failure;
    try {
        auto available = enterprise ? domains.isEnterpriseDomainAvailable(d, ownerId) : domains.isDomainAvailable(d, ownerId);
        const bool free = co_await available;
        // The page may have been closed during the wait. The QPointer is then null, and self must
        // not be used again.
        if (!self) co_return;
        if (!free) {
            emit self->toast(false, T(enterprise ? "public_website_domain_taken_enterprise" : "public_website_domain_taken"), T("error"));
        } else {
            // The argument order differs: the enterprise call takes the domain first, the shop
            // call the owner first. Both arguments are strings, so a swap would go unnoticed by
            // the compiler.
            auto setting = enterprise ? domains.setupEnterpriseDomain(d, ownerId) : domains.setupDomain(ownerId, d);
            const StorefrontDomainSetupResult result = co_await setting;
            if (!self) co_return;
            // The settings take the service's answer, not the typed text. This call emits
            // changed() while displayed_ still holds the old records. The new ones reach the view
            // with the changed() from the setBusy() at the end.
            self->takeAndReport({result.domain, result.status, result.token, result.records});
            // What the owner creates follows the zone mode picked here, whatever the back end listed.
            self->displayed_ = domains.defaultDnsRecords(result.domain, result.token, self->zoneMode_);
            emit self->toast(true, T("public_website_domain_prepared"), T("operation_successful"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Success, a taken domain and an exception all meet here, so the busy flag is lowered in one
    // place. The test is repeated because an exception skips the ones inside the try block. If the
    // page is gone, the failure is dropped silently.
    if (!self) co_return;
    if (failure) emit self->toast(false, domainSectionFailureText(failure), T("error"));
    self->setBusy(self->preparing_, false);
}

QCoro::Task<void> SiteWebDomainSectionState::verify(QPointer<SiteWebDomainSectionState> self) {
    if (!self || self->preparing_ || self->verifying_) co_return;
    const QString ownerId = self->sources_.ownerId ? self->sources_.ownerId().trimmed() : QString();
    if (ownerId.isEmpty()) co_return;
    if (const QString blocked = self->blockedText(); !blocked.isEmpty()) {
        emit self->toast(false, blocked, T("error"));
        co_return;
    }
    const bool enterprise = self->isEnterprise();
    StorefrontDomainService& domains = self->sources_.domains;
    self->setBusy(self->verifying_, true);
    std::exception_ptr failure;
    try {
        auto checking = enterprise ? domains.verifyEnterpriseDomain(ownerId) : domains.verifyDomain(ownerId);
        const StorefrontDomainVerifyResult result = co_await checking;
        if (!self) co_return;
        // Only the status is handed over as a value. The domain and token are left empty, and
        // without a domain takeAndReport() leaves the records out too, so displayed_ stays on
        // screen as it was.
        self->takeAndReport({std::nullopt, result.status, std::nullopt, {}});
        const QString message = result.message ? result.message->trimmed() : QString();
        // An unverified domain is a normal answer, not an exception: its toast carries the pending
        // title instead of the error one. In both cases the service's own message is preferred,
        // and a translated text stands in when it is missing or blank.
        if (result.verified)
            emit self->toast(true, message.isEmpty() ? T("public_website_domain_active") : message, T("operation_successful"));
        else
            emit self->toast(false, message.isEmpty() ? T("public_website_domain_pending") : message,
                             T("public_website_domain_status_pending"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) emit self->toast(false, domainSectionFailureText(failure), T("error"));
    self->setBusy(self->verifying_, false);
}

// messageKey is a translation key, looked up here for the toast, while text goes to the clipboard
// unchanged.
void SiteWebDomainSectionState::copy(const QString& text, const char* messageKey) {
    sources_.clipboard.setText(text);
    emit toast(true, T(messageKey), T("operation_successful"));
}

// Copies the short label for the current zone mode, not fullHost, so the clipboard matches the
// label in the row.
void SiteWebDomainSectionState::copyHost(const RecordRow& row) { copy(row.hostLabel, "public_website_domain_host_copied"); }
void SiteWebDomainSectionState::copyValue(const RecordRow& row) { copy(row.value, "public_website_domain_value_copied"); }
void SiteWebDomainSectionState::copyUrl() { copy(publicUrl(), "public_website_url_copied"); }
