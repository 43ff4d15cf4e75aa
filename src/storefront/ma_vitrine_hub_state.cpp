/*
 * Holds a shop's storefront status and carries out republishing and unpublishing from the hub. The
 * status starts from what is known locally, and start() then loads the full one. Both publishing
 * actions check the right, save the site settings, adopt the shop returned by the save, tell the
 * owner through onUpdated_ and reload the status before the success toast. Status texts, banner
 * and republish offer are computed on request from shop_, status_ and the saved wizard progress,
 * so changed() is enough to refresh a view. Coroutines test a QPointer after each wait before
 * touching members.
 */
#include "storefront/ma_vitrine_hub_state.h"

#include "catalogue/storefront_produit_sync.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "session/mise_en_ligne_progress_service.h"
#include "session/session_services.h"
#include "session/session_user_source.h"
#include "session/storefront_public_sync.h"
#include "shop_admin/shop_settings_service.h"
#include "shop_admin/storefront_logo_service.h"
#include "social/social_presence_service.h"
#include "storefront/storefront_slug_service.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcMaVitrineHub, "dorvik.storefront.hub")

MaVitrineHubState::MaVitrineHubState(Sources sources, Boutique shop, std::function<void()> onUpdated, bool showSuccess, Seams seams,
                                     QObject* parent)
    : QObject(parent), src_(sources), shop_(std::move(shop)), onUpdated_(std::move(onUpdated)), showSuccess_(showSuccess),
      seams_(std::move(seams)), status_(src_.presence.localHubStatus(shop_)) {
    const SessionServices& s = src_.settings.sessionServices();
    // Only seams left empty get the real implementation, so a caller can replace any of them. The
    // two sync defaults capture the database and the guard but not this object: they can outlast
    // the hub, while the guard must outlive them.
    if (!seams_.syncShop)
        seams_.syncShop = [db = s.db, &guard = s.guard](const Boutique& b) {
            runInBackground(StorefrontPublicSync::syncBoutique(db, guard, b), logBackgroundFailure(QStringLiteral("storefront shop sync")));
        };
    if (!seams_.syncProducts)
        seams_.syncProducts = [db = s.db, &guard = s.guard](const QString& id, const QString& entrepriseId) {
            runInBackground(StorefrontProduitSync::syncAllPublishedForBoutique(guard, db, id, entrepriseId),
                            logBackgroundFailure(QStringLiteral("storefront products republish")));
        };
    if (!seams_.slugAvailable)
        seams_.slugAvailable = [db = s.db](QString slug, QString boutiqueId, QString entrepriseId) -> QCoro::Task<bool> {
            return StorefrontSlugService(db).isSlugAvailable(std::move(slug), std::move(boutiqueId), std::move(entrepriseId));
        };
}

// The constructor has only the local status; this fetches the full one without holding up the
// caller.
void MaVitrineHubState::start() {
    runInBackground(refreshStatus(false), logBackgroundFailure(QStringLiteral("storefront hub status")));
}

// Handles its own standard exceptions, so callers can await it after a successful save without a
// failed reload turning that save into an error.
QCoro::Task<void> MaVitrineHubState::refreshStatus(bool showSpinner) {
    QPointer<MaVitrineHubState> self(this);
    if (showSpinner) setLoading(true);
    try {
        QCoro::Task<SocialPresenceStatus> loading = src_.presence.loadHubStatus(shop_);
        SocialPresenceStatus loaded = co_await loading;
        if (!self) co_return;
        status_ = std::move(loaded);
    } catch (const std::exception& e) {
        // The last status stays on screen; a reload is one tap away.
        qCInfo(lcMaVitrineHub) << "status of shop" << shop_.id << "not reloaded:" << e.what();
        if (!self) co_return;
    }
    // Also runs for a silent refresh, where setLoading() normally finds nothing to change and
    // sends no signal.
    setLoading(false);
    emit changed();
}

void MaVitrineHubState::toggleAdvanced() {
    advancedOpen_ = !advancedOpen_;
    emit changed();
}

// Four cases: online with or without an address, and offline with enough set up to republish or
// not.
QString MaVitrineHubState::statusKey() const {
    if (online()) return hasAddress() ? trKey("ma_vitrine_status_open") : trKey("ma_vitrine_status_no_address");
    return canQuickRepublish() ? trKey("ma_vitrine_status_offline") : trKey("ma_vitrine_status_closed");
}

bool MaVitrineHubState::shopShared() const { return src_.presence.hasSharedShop(shop_.id); }

// An address is required, plus one sign of earlier setup: a completed wizard, a title or a
// published product. With an address but no title, an unfinished wizard and 0 products the answer
// is false; 1 published product makes it true.
bool MaVitrineHubState::canQuickRepublish() const {
    if (online()) return false;
    if (shop_.siteWeb.slug.trimmed().isEmpty()) return false;
    const bool titled = shop_.siteWeb.titre && !shop_.siteWeb.titre->trimmed().isEmpty();
    return src_.progress.isCompleted(shop_.id) || titled || publishedCount() >= 1;
}

MaVitrineHubState::Banner MaVitrineHubState::banner() const {
    if (online()) return publishedCount() > 0 ? Banner::none : Banner::noProducts;
    // Without the right to republish, the setup notice stands in for the republish card.
    return canQuickRepublish() && mayManage() ? Banner::none : Banner::setup;
}

// Goes with banner() and matters only when that gives a banner. Offline it leads to the wizard;
// online it depends on the right to create products.
QString MaVitrineHubState::bannerActionKey() const {
    if (!online()) return QStringLiteral("ma_vitrine_start_wizard");
    return mayCreateProducts() ? QStringLiteral("ma_vitrine_create_article") : QStringLiteral("ma_vitrine_add_products");
}

// The right to manage includes viewing, so either right is enough.
bool MaVitrineHubState::mayView() const {
    return src_.session.can(UserAction::consulterSiteVitrine) || src_.session.can(UserAction::gererSiteVitrine);
}

bool MaVitrineHubState::mayManage() const { return src_.session.can(UserAction::gererSiteVitrine); }

bool MaVitrineHubState::mayCreateProducts() const { return src_.session.can(UserAction::ajouterModifierDesProduits); }

// Gives true at most once per hub, and only if it was opened with showSuccess, so redrawing the
// view does not repeat the greeting.
bool MaVitrineHubState::takeGreeting() {
    if (!showSuccess_ || successShown_) return false;
    successShown_ = true;
    return true;
}

std::pair<QString, QString> MaVitrineHubState::greeting() const {
    if (!hasAddress()) return {trKey("ma_vitrine_status_no_address"), trKey("ma_vitrine_no_address_notice")};
    return {trKey("ma_vitrine_success_title"), trKey("ma_vitrine_success_body")};
}

// Puts the storefront back online with its existing settings. Without an address the caller is
// sent to the wizard, silently; a missing right, a taken address and a failed save each show an
// error toast and have their own result.
QCoro::Task<MaVitrineHubState::Republish> MaVitrineHubState::quickRepublish() {
    QPointer<MaVitrineHubState> self(this);
    // The availability question uses the trimmed, lower-case form: " Ma-Boutique " is asked as
    // "ma-boutique".
    const QString slug = shop_.siteWeb.slug.trimmed().toLower();
    if (slug.isEmpty()) co_return Republish::openWizard;
    if (!mayManage()) {
        fail(T(QStringLiteral("access_denied")));
        co_return Republish::refused;
    }
    const SessionServices& s = src_.settings.sessionServices();
    setBusy(true);
    Republish result = Republish::failed;
    try {
        // Starts as true because the question is asked only online; offline the save goes ahead
        // without it.
        bool free = true;
        if (s.guard.isOnline()) {
            QCoro::Task<bool> asking = seams_.slugAvailable(slug, shop_.id, entrepriseId());
            free = co_await asking;
            if (!self) co_return Republish::failed;
        }
        if (!free) {
            fail(T(QStringLiteral("public_website_slug_taken")));
            result = Republish::taken;
        } else {
            // Edits a copy, so shop_ keeps the previous settings: they are passed to the save for
            // comparison with the new ones, and they stay in place if the save fails.
            SiteWebBoutique site = shop_.siteWeb;
            site.actif = true;
            // Without file storage the logo step is skipped and the settings are saved with the
            // logo they have.
            if (src_.files) {
                QCoro::Task<SiteWebBoutique> logo = StorefrontLogoService::ensurePublicLogo(*src_.files, s.clock, shop_, site);
                site = co_await logo;
                if (!self) co_return Republish::failed;
            }
            QCoro::Task<ShopSettingsService::SiteWebOutcome> writing = src_.settings.saveSiteWeb(shop_, site.toJson(), shop_.siteWeb.toJson());
            const ShopSettingsService::SiteWebOutcome out = co_await writing;
            if (!self) co_return Republish::failed;
            // A ready error text is shown as it is; otherwise the error key is translated.
            if (!out.outcome.ok) {
                fail(out.outcome.errorText.isEmpty() ? T(out.outcome.errorKey) : out.outcome.errorText);
            } else {
                // Must come before the syncs and the reload, which all read shop_ and would
                // otherwise work from the settings before the save.
                if (out.outcome.shop) shop_ = *out.outcome.shop;
                emit changed();
                // Both syncs are started, not awaited. With the default seams a failure there is
                // only logged, and the republish still counts as done.
                if (s.guard.isOnline()) {
                    seams_.syncShop(shop_);
                    seams_.syncProducts(shop_.id, entrepriseId());
                }
                if (onUpdated_) onUpdated_();
                QCoro::Task<void> reloading = refreshStatus(false);
                co_await reloading;
                // The settings are already saved, so the result is done even if the hub was closed
                // during the reload; only the toast is dropped.
                if (!self) co_return Republish::done;
                emit toast(true, T(QStringLiteral("ma_vitrine_republish_success")), T(QStringLiteral("success")));
                result = Republish::done;
            }
        }
    } catch (const std::exception& e) {
        if (!self) co_return Republish::failed;
        fail(QString::fromUtf8(e.what()));
    }
    // Reached after success, a taken address, a refused save and a caught exception alike, so the
    // busy state does not stick.
    setBusy(false);
    co_return result;
}

// The right is checked before the question is put, so nobody confirms an action that is then
// refused. Gives true once the save succeeded; a "no" gives false without a toast. The callback is
// taken by value and so lives in the coroutine's frame while the answer is awaited.
QCoro::Task<bool> MaVitrineHubState::confirmUnpublish(std::function<QCoro::Task<bool>()> confirm) {
    QPointer<MaVitrineHubState> self(this);
    if (!mayManage()) {
        fail(T(QStringLiteral("access_denied")));
        co_return false;
    }
    QCoro::Task<bool> asking = confirm();
    const bool yes = co_await asking;
    if (!self || !yes) co_return false;
    // Set only after the answer, so the hub is not shown as busy while the question is open.
    setBusy(true);
    bool done = false;
    try {
        // Sends the active flag alone, unlike quickRepublish(), which sends the whole settings.
        QCoro::Task<ShopSettingsService::SiteWebOutcome> writing =
            src_.settings.saveSiteWeb(shop_, docdb::Map{{QStringLiteral("actif"), false}}, shop_.siteWeb.toJson());
        const ShopSettingsService::SiteWebOutcome out = co_await writing;
        if (!self) co_return false;
        if (!out.outcome.ok) {
            fail(out.outcome.errorText.isEmpty() ? T(out.outcome.errorKey) : out.outcome.errorText);
        } else {
            if (out.outcome.shop) shop_ = *out.outcome.shop;
            emit changed();
            if (onUpdated_) onUpdated_();
            QCoro::Task<void> reloading = refreshStatus(false);
            co_await reloading;
            // As in quickRepublish(), a hub closed during the reload does not undo the saved
            // change, so the answer is still true.
            if (!self) co_return true;
            emit toast(true, T(QStringLiteral("ma_vitrine_unpublish_success")), T(QStringLiteral("success")));
            done = true;
        }
    } catch (const std::exception& e) {
        if (!self) co_return false;
        fail(QString::fromUtf8(e.what()));
    }
    setBusy(false);
    co_return done;
}

void MaVitrineHubState::restartWizard() { src_.progress.reset(shop_.id); }

void MaVitrineHubState::markShopShared() {
    src_.presence.markShopShared(shop_.id);
    emit changed();
}

// Tells the owner first, then starts the reload without waiting for it.
void MaVitrineHubState::relayUpdated() {
    if (onUpdated_) onUpdated_();
    runInBackground(load(), logBackgroundFailure(QStringLiteral("storefront hub status")));
}

// The list is built on the first call and kept for the whole run, so the returned reference stays
// valid. An empty third field means the tile has no hint, and the four legal tiles share one.
const std::vector<MaVitrineHubState::SectionTile>& MaVitrineHubState::sectionTiles() {
    using Id = SiteWebSettingsSectionId;
    static const QString legalHint = QStringLiteral("public_website_legal_fields_hint");
    static const std::vector<SectionTile> tiles = {
        {Id::publication, QStringLiteral("public_website_section_publication"), QString()},
        {Id::identity, QStringLiteral("public_website_section_identity"), QString()},
        {Id::appearance, QStringLiteral("public_website_section_appearance"), QString()},
        {Id::logo, QStringLiteral("public_website_logo_section"), QStringLiteral("public_website_logo_section_hint")},
        {Id::hero, QStringLiteral("public_website_hero_section"), QStringLiteral("public_website_hero_section_hint")},
        {Id::banners, QStringLiteral("public_website_banners_section"), QStringLiteral("public_website_banners_section_hint")},
        {Id::footer, QStringLiteral("public_website_footer_section"), QStringLiteral("public_website_footer_section_hint")},
        {Id::legalMentions, QStringLiteral("public_website_legal_mentions"), legalHint},
        {Id::legalCgv, QStringLiteral("public_website_legal_cgv"), legalHint},
        {Id::legalPrivacy, QStringLiteral("public_website_legal_privacy"), legalHint},
        {Id::legalReturns, QStringLiteral("public_website_legal_returns"), legalHint},
        {Id::orders, QStringLiteral("public_website_section_orders"), QString()},
        {Id::livreurs, QStringLiteral("public_website_section_livreurs"), QStringLiteral("public_website_section_livreurs_hint")},
        {Id::smsTemplates, QStringLiteral("public_website_section_sms_templates"), QStringLiteral("public_website_section_sms_templates_hint")},
        {Id::domain, QStringLiteral("public_website_domain_section"), QStringLiteral("public_website_domain_section_hint")},
    };
    return tiles;
}

// Signals only a real change, so repeated calls with the same value are harmless.
void MaVitrineHubState::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged(busy);
}

void MaVitrineHubState::setLoading(bool loading) {
    if (loading_ == loading) return;
    loading_ = loading;
    emit loadingChanged(loading);
}

void MaVitrineHubState::fail(const QString& text) { emit toast(false, text, T(QStringLiteral("error"))); }

// Read from shop_ at each call, so it follows the shop adopted after a save.
QString MaVitrineHubState::entrepriseId() const { return shop_.entreprise.value(QStringLiteral("id")).toString(); }
