/*
 * Drives the go-live wizard from choosing an intent to sharing the shop. It holds the edited
 * values and the current step, while the picker and the sharing object do the work of their steps
 * and report back through changed. The shop and look steps both save through saveSiteWeb and
 * persistSiteWeb, over a fresh read of the shop. A step moves on only after its save succeeded,
 * and saving_ keeps a second save from starting meanwhile. After each wait the code checks that
 * the wizard still exists before touching its members.
 */
#include "storefront/mise_en_ligne_wizard_state.h"

#include "catalogue/storefront_produit_sync.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/error_texts.h"
#include "foundation/offline_safe.h"
#include "foundation/storefront_urls.h"
#include "foundation/write_guard_service.h"
#include "roles/user_action.h"
#include "session/mise_en_ligne_progress_service.h"
#include "session/session_services.h"
#include "session/session_user_source.h"
#include "session/site_web_offre_produits.h"
#include "session/storefront_public_sync.h"
#include "shop_admin/shop_settings_service.h"
#include "shop_admin/storefront_logo_service.h"
#include "social/social_presence_service.h"
#include "storefront/mise_en_ligne_site_web.h"
#include "storefront/site_web_hex_color.h"
#include "storefront/storefront_slug_service.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace {
// The storefront's own phone wins over the shop's; blank text counts as none, and the result is
// empty when both are blank.
QString miseEnLignePhoneOf(const Boutique& shop) {
    const QString site = shop.siteWeb.telephone.value_or(QString()).trimmed();
    if (!site.isEmpty()) return site;
    return shop.telephone.value_or(QString()).trimmed();
}
}  // namespace

const QStringList& MiseEnLigneWizardState::themeChoices() {
    static const QStringList ids{QStringLiteral("aurora"), QStringLiteral("boutique"), QStringLiteral("cosmika")};
    return ids;
}

const QStringList& MiseEnLigneWizardState::accentChoices() {
    // The colour picker's first five: the default, then four that read well on white.
    static const QStringList hexes = siteWebColorPresets().mid(0, 5);
    return hexes;
}

// Groups of lower-case letters and digits joined by single hyphens: "ma-boutique-2" passes, while
// "-ma", "ma--boutique" and an empty text do not.
bool MiseEnLigneWizardState::slugValid(const QString& slug) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]+(?:-[a-z0-9]+)*$"));
    return pattern.match(slug).hasMatch();
}

// Characters outside the set are dropped, not converted: "Ma Boutique" becomes "aoutique". Hyphens
// are kept wherever they stand, so the result can still fail slugValid.
QString MiseEnLigneWizardState::slugFieldText(const QString& typed) {
    QString kept;
    kept.reserve(typed.size());
    for (const QChar c : typed)
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-') kept.append(c);
    return kept;
}

QString MiseEnLigneWizardState::logoInitial(const QString& nom) {
    const QString t = nom.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t.left(1).toUpper();
}

QString MiseEnLigneWizardState::stepNameKey(int step) {
    static const QStringList keys{trKey("ma_vitrine_step_intent"), trKey("ma_vitrine_step_shop"), trKey("ma_vitrine_step_look"),
                                  trKey("ma_vitrine_step_products"), trKey("ma_vitrine_step_social")};
    // The names are found by position, so a new step needs its key at the same place in the list;
    // a step out of range gets the first or last name.
    return keys.at(std::clamp(step, 0, stepCount - 1));
}

// The picker and the sharing object refer to shop_ itself, so assigning a saved shop to it reaches
// both. Their signals are relayed, which lets a view listen to the wizard alone.
MiseEnLigneWizardState::MiseEnLigneWizardState(MiseEnLigneWizardSources sources, Boutique shop, bool resume,
                                               std::function<void()> onUpdated, Republish republish, QObject* parent)
    : QObject(parent), src_(std::move(sources)), shop_(std::move(shop)), onUpdated_(std::move(onUpdated)),
      republish_(std::move(republish)), picker_(src_.settings, src_.session, shop_),
      sharing_(src_.presence, src_.share, shop_, [this] { return previewUrl(); }) {
    connect(&picker_, &MiseEnLigneProductPicker::changed, this, &MiseEnLigneWizardState::changed);
    connect(&sharing_, &MiseEnLigneSharing::changed, this, &MiseEnLigneWizardState::changed);
    connect(&sharing_, &MiseEnLigneSharing::failed, this, &MiseEnLigneWizardState::fail);
    const SessionServices& s = src_.settings.sessionServices();
    // Only a sync the caller left empty gets the real one. It runs in the background and its
    // failure is logged, so it can neither delay nor fail the save.
    if (!republish_.shop)
        republish_.shop = [db = s.db, &guard = s.guard](const Boutique& b) {
            runInBackground(StorefrontPublicSync::syncBoutique(db, guard, b), logBackgroundFailure(QStringLiteral("storefront shop sync")));
        };
    if (!republish_.products)
        republish_.products = [db = s.db, &guard = s.guard](const QString& id, const QString& entrepriseId) {
            runInBackground(StorefrontProduitSync::syncAllPublishedForBoutique(guard, db, id, entrepriseId),
                            logBackgroundFailure(QStringLiteral("storefront products republish")));
        };
    const SiteWebBoutique& site = shop_.siteWeb;
    slug_ = slugFieldText(site.slugParDefaut(shop_.nom));
    phone_ = miseEnLignePhoneOf(shop_);
    // A stored theme that is not among the choices is replaced by the default, so that the look
    // step has a selected one.
    theme_ = themeChoices().contains(site.themeStyle) ? site.themeStyle : defaultTheme;
    accent_ = site.couleurPrincipale;
    offre_ = site.typesOffre;
    intent_ = src_.progress.intent(shop_.id);
    // The saved step comes from outside this object and is clamped to the existing steps; without
    // resume the wizard begins at step 0.
    step_ = resume ? std::clamp(src_.progress.savedStep(shop_.id), 0, stepCount - 1) : 0;
}

// Only a wizard resumed at the products step or later needs the list at once. The timer puts the
// read off to the next turn of the event loop, after the caller has returned.
void MiseEnLigneWizardState::start() {
    if (step_ < productsStep) return;
    QPointer<MiseEnLigneWizardState> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        runInBackground(self->picker_.ensureProducts());
    });
}

// Viewing or managing is enough to open the wizard; the saves and the publication ask for
// mayManage.
bool MiseEnLigneWizardState::mayOpen() const {
    return src_.session.can(UserAction::gererSiteVitrine) || src_.session.can(UserAction::consulterSiteVitrine);
}

bool MiseEnLigneWizardState::mayManage() const { return src_.session.can(UserAction::gererSiteVitrine); }

QString MiseEnLigneWizardState::entrepriseId() const { return shop_.entreprise.value(QStringLiteral("id")).toString(); }

// Signals go out only on a real change, so clearing a flag that is already down stays silent.
void MiseEnLigneWizardState::setSaving(bool saving) {
    if (saving_ == saving) return;
    saving_ = saving;
    emit savingChanged(saving);
    emit changed();
}

void MiseEnLigneWizardState::fail(const QString& text) { emit toast(false, text, T("error")); }

// The step is stored before listeners hear of it, so a later resume finds it. Asking for the
// products on each such move costs nothing once they are loaded, and tries again after a failed
// read.
void MiseEnLigneWizardState::goTo(int step) {
    step_ = std::clamp(step, 0, stepCount - 1);
    src_.progress.saveStep(shop_.id, step_);
    emit changed();
    if (step_ >= productsStep) runInBackground(picker_.ensureProducts());
}

void MiseEnLigneWizardState::chooseIntent(const QString& intent) {
    // A late or repeated tap, during a save or after the step has moved on, must not change the
    // intent or pull the wizard back to the shop step.
    if (saving_ || step_ != intentStep) return;
    src_.progress.saveIntent(shop_.id, intent);
    intent_ = intent;
    goTo(shopStep);
}

void MiseEnLigneWizardState::setSlugText(const QString& text) {
    const QString kept = slugFieldText(text);
    // Compared after filtering, so typing only characters that are dropped emits nothing.
    if (kept == slug_) return;
    slug_ = kept;
    emit changed();
}

void MiseEnLigneWizardState::setOffreTypes(const QStringList& kinds) {
    // An empty choice is ignored, which keeps the last kinds on offer in place.
    if (kinds.isEmpty() || kinds == offre_) return;
    offre_ = kinds;
    emit changed();
}

// A blank field falls back to the address derived from the shop, so the preview has a slug to show
// even while the field is being cleared.
QString MiseEnLigneWizardState::effectiveSlug() const {
    const QString typed = slug_.trimmed().toLower();
    return typed.isEmpty() ? shop_.siteWeb.slugParDefaut(shop_.nom) : typed;
}

QString MiseEnLigneWizardState::previewUrl() const {
    return StorefrontService::publicStorefrontUrl(src_.publicHost, effectiveSlug());
}

// The presence service, when there is one, decides alone; the address built from the public host
// is used only without it.
bool MiseEnLigneWizardState::hasPublicAddress() const {
    if (src_.presence) return !src_.presence->shopUrl(shop_).isEmpty();
    return !previewUrl().isEmpty();
}

QString MiseEnLigneWizardState::shopSubtitleKey() const {
    return hasPublicAddress() ? trKey("ma_vitrine_shop_subtitle") : trKey("ma_vitrine_shop_subtitle_no_address");
}

void MiseEnLigneWizardState::selectTheme(const QString& id) {
    if (!themeChoices().contains(id) || id == theme_) return;
    theme_ = id;
    emit changed();
}

void MiseEnLigneWizardState::setAccent(const QString& hex) {
    if (hex == accent_) return;
    accent_ = hex;
    emit changed();
}

// For these two intents the look matters less, so the second button offers the default look rather
// than a plain skip.
bool MiseEnLigneWizardState::skipLookPreferred() const {
    return intent_ == QStringLiteral("social_focus") || intent_ == QStringLiteral("catalog_only");
}

QString MiseEnLigneWizardState::lookSecondaryKey() const {
    return skipLookPreferred() ? trKey("ma_vitrine_look_use_default") : trKey("ma_vitrine_look_skip");
}

bool MiseEnLigneWizardState::digitalOnly() const { return SiteWebOffreProduits::isDigitalOnly(offre_); }

// Saves settings built from fresh and returns whether they were stored. A refused save shows its
// error and changes nothing here. After a successful one the wizard takes over the shop, the
// opener is told, and the public copies are synced.
QCoro::Task<bool> MiseEnLigneWizardState::persistSiteWeb(Boutique fresh, SiteWebBoutique site) {
    QPointer<MiseEnLigneWizardState> self(this);
    const SessionServices& s = src_.settings.sessionServices();
    // The logo is made public before the write, because the address it gets belongs to the
    // settings being saved; an inactive site or missing file storage skips this.
    if (site.actif && src_.files) {
        QCoro::Task<SiteWebBoutique> logo = StorefrontLogoService::ensurePublicLogo(*src_.files, s.clock, fresh, site);
        site = co_await logo;
        if (!self) co_return false;
    }
    // The settings as read go along as the state before the change, so fresh must be the very shop
    // that site was built from.
    QCoro::Task<ShopSettingsService::SiteWebOutcome> writing = src_.settings.saveSiteWeb(fresh, site.toJson(), fresh.siteWeb.toJson());
    const ShopSettingsService::SiteWebOutcome out = co_await writing;
    if (!self) co_return false;
    if (!out.outcome.ok) {
        // A ready text from the service is preferred; otherwise its key is translated.
        fail(out.outcome.errorText.isEmpty() ? T(out.outcome.errorKey) : out.outcome.errorText);
        co_return false;
    }
    // Replaced before the callback and the syncs, which would otherwise work with the shop as it
    // was before the save.
    if (out.outcome.shop) shop_ = *out.outcome.shop;
    if (onUpdated_) onUpdated_();
    // The explicit syncs need a connection; offline the save still counts as done and they are
    // left out.
    if (site.actif && s.guard.isOnline()) {
        republish_.shop(shop_);
        republish_.products(shop_.id, entrepriseId());
    }
    co_return true;
}

// Takes the shop's current state, adds the phone and the kinds on offer from the wizard's fields,
// and hands both to persistSiteWeb. An accent or theme not given keeps the stored one.
QCoro::Task<bool> MiseEnLigneWizardState::saveSiteWeb(const QString& typedSlug, std::optional<QString> accent,
                                                      std::optional<QString> themeStyle) {
    QPointer<MiseEnLigneWizardState> self(this);
    // Read again before building, so that settings changed elsewhere since the wizard opened are
    // not overwritten by the copy held here.
    QCoro::Task<MiseEnLigneSiteWeb::Fresh> reading = MiseEnLigneSiteWeb::freshShop(src_.settings.sessionServices(), shop_);
    const MiseEnLigneSiteWeb::Fresh fresh = co_await reading;
    if (!self) co_return false;
    const QString phone = phone_.trimmed();
    MiseEnLigneSiteWeb::Asked asked;
    asked.telephone = phone.isEmpty() ? std::nullopt : std::optional<QString>(phone);
    asked.slug = typedSlug.isEmpty() ? fresh.shop.siteWeb.slugParDefaut(fresh.shop.nom) : typedSlug;
    asked.typesOffre = offre_;
    asked.accent = std::move(accent);
    asked.themeStyle = std::move(themeStyle);
    QCoro::Task<bool> persisting = persistSiteWeb(fresh.shop, MiseEnLigneSiteWeb::build(fresh.shop, asked));
    co_return co_await persisting;
}

// The right and the slug are checked before saving_ is raised, so these refusals leave the form
// usable. The slug is then tested for being free, the settings are saved, and the look step opens.
QCoro::Task<void> MiseEnLigneWizardState::saveShopStep() {
    if (saving_) co_return;
    if (!mayManage()) {
        fail(T("access_denied"));
        co_return;
    }
    const QString slug = slug_.trimmed().toLower();
    if (slug.isEmpty()) {
        fail(T("public_website_slug_required"));
        co_return;
    }
    if (!slugValid(slug)) {
        fail(T("public_website_slug_invalid"));
        co_return;
    }
    QPointer<MiseEnLigneWizardState> self(this);
    setSaving(true);
    bool saved = false;
    try {
        const SessionServices& s = src_.settings.sessionServices();
        bool taken = false;
        // Whether the slug is free can only be asked online; offline taken stays false and the
        // save goes ahead.
        if (s.guard.isOnline()) {
            const StorefrontSlugService slugs(s.db);
            QCoro::Task<bool> asking = slugs.isSlugAvailable(slug, shop_.id, entrepriseId());
            taken = !co_await asking;
            if (!self) co_return;
        }
        if (taken) {
            fail(T("public_website_slug_taken"));
        } else {
            QCoro::Task<bool> saving = saveSiteWeb(slug, std::nullopt, std::nullopt);
            saved = co_await saving;
            if (!self) co_return;
        }
    } catch (...) {
        if (!self) co_return;
        fail(ErrorTexts::shown(std::current_exception()));
    }
    // Reached after success, a taken slug and an error alike, so the form is released in each
    // case. The step moves afterwards, so the next one does not open while still marked as saving.
    setSaving(false);
    if (saved) goTo(lookStep);
}

// Saves either the picked look or the defaults; the secondary choice therefore writes a look too
// and does not merely skip the step.
QCoro::Task<void> MiseEnLigneWizardState::saveLook(bool useDefaults) {
    if (saving_) co_return;
    if (!mayManage()) {
        fail(T("access_denied"));
        co_return;
    }
    QPointer<MiseEnLigneWizardState> self(this);
    setSaving(true);
    bool saved = false;
    try {
        const QString theme = useDefaults ? defaultTheme : theme_;
        const QString accent = useDefaults ? defaultAccent : accent_;
        QCoro::Task<bool> saving = saveSiteWeb(slug_.trimmed().toLower(), accent, theme);
        saved = co_await saving;
        if (!self) co_return;
        // The fields take the defaults only once these are stored, so a failed save keeps what the
        // person had picked.
        if (saved && useDefaults) {
            theme_ = defaultTheme;
            accent_ = defaultAccent;
        }
    } catch (...) {
        if (!self) co_return;
        fail(ErrorTexts::shown(std::current_exception()));
    }
    setSaving(false);
    if (saved) goTo(productsStep);
}

// An empty selection is refused before the right is asked. The selection is taken in list order,
// so ids without a loaded product do not count.
QCoro::Task<void> MiseEnLigneWizardState::publishSelectedProducts() {
    if (saving_) co_return;
    if (picker_.selectedInOrder().isEmpty()) {
        fail(T("ma_vitrine_products_none"));
        co_return;
    }
    if (!mayManage()) {
        fail(T("access_denied"));
        co_return;
    }
    QPointer<MiseEnLigneWizardState> self(this);
    setSaving(true);
    QCoro::Task<MiseEnLigneProductPicker::Published> publishing = picker_.publishSelected();
    const MiseEnLigneProductPicker::Published published = co_await publishing;
    if (!self) co_return;
    // What did land is online either way; the storefront copies follow whatever the link.
    republish_.products(shop_.id, entrepriseId());
    // Emitted on the picker's behalf, because publishing changes the products without a signal;
    // the rows are rebuilt and show what is now online, even after a partial failure.
    emit picker_.productsReset();
    setSaving(false);
    // A failure keeps the wizard on this step. Trying again writes only the products that did not
    // land, since the others are already marked online.
    if (published.failure) {
        fail(*published.failure);
        co_return;
    }
    // The count is of chosen products, including those that were online before: 5 chosen with 2
    // already online reports 5.
    emit toast(true, CountText::tr(QStringLiteral("ma_vitrine_products_published"), published.chosen),
               T("operation_successful"));
    goTo(socialStep);
}

// Only a completed run is recorded; closing early leaves the stored progress untouched, and
// finished is emitted in both cases.
void MiseEnLigneWizardState::finishWizard(bool completed) {
    if (completed) src_.progress.markCompleted(shop_.id);
    emit finished(completed);
}
