#include "storefront/mise_en_ligne_wizard_state.h"

#include "catalogue/produit.h"
#include "catalogue/produit_bulk_writer.h"
#include "catalogue/produit_keys.h"
#include "catalogue/storefront_produit_sync.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/collections.h"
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
#include "social/social_share_service.h"
#include "storefront/site_web_hex_color.h"
#include "storefront/storefront_slug_service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMiseEnLigneWizard, "dorvik.storefront.mise_en_ligne")

namespace {
namespace MelProduitK = ProduitKeys;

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

int MiseEnLigneWizardState::productColumns(int width) { return width >= 1100 ? 3 : width >= 700 ? 2 : 1; }

bool MiseEnLigneWizardState::slugValid(const QString& slug) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]+(?:-[a-z0-9]+)*$"));
    return pattern.match(slug).hasMatch();
}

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

MiseEnLigneWizardState::BulkChips MiseEnLigneWizardState::bulkChips(int selectedCount, int total, int withPhotoCount) {
    BulkChips c;
    c.all = total > 0 && selectedCount == total;
    c.withPhoto = !c.all && selectedCount == withPhotoCount && withPhotoCount > 0;
    c.none = selectedCount == 0;
    c.toggleEnabled = total > 0;
    return c;
}

QString MiseEnLigneWizardState::stepNameKey(int step) {
    static const QStringList keys{trKey("ma_vitrine_step_intent"), trKey("ma_vitrine_step_shop"), trKey("ma_vitrine_step_look"),
                                  trKey("ma_vitrine_step_products"), trKey("ma_vitrine_step_social")};
    return keys.at(std::clamp(step, 0, stepCount - 1));
}

MiseEnLigneWizardState::MiseEnLigneWizardState(MiseEnLigneWizardSources sources, Boutique shop, bool resume,
                                               std::function<void()> onUpdated, Republish republish, QObject* parent)
    : QObject(parent), src_(std::move(sources)), shop_(std::move(shop)), onUpdated_(std::move(onUpdated)),
      republish_(std::move(republish)) {
    const SessionServices& s = src_.settings.sessionServices();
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
    theme_ = themeChoices().contains(site.themeStyle) ? site.themeStyle : defaultTheme;
    accent_ = site.couleurPrincipale;
    offre_ = site.typesOffre;
    intent_ = src_.progress.intent(shop_.id);
    step_ = resume ? std::clamp(src_.progress.savedStep(shop_.id), 0, stepCount - 1) : 0;
}

void MiseEnLigneWizardState::start() {
    if (step_ < productsStep) return;
    QPointer<MiseEnLigneWizardState> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        runInBackground(self->ensureProducts());
    });
}

bool MiseEnLigneWizardState::mayOpen() const {
    return src_.session.can(UserAction::gererSiteVitrine) || src_.session.can(UserAction::consulterSiteVitrine);
}

bool MiseEnLigneWizardState::mayManage() const { return src_.session.can(UserAction::gererSiteVitrine); }

QString MiseEnLigneWizardState::entrepriseId() const { return shop_.entreprise.value(QStringLiteral("id")).toString(); }

void MiseEnLigneWizardState::setSaving(bool saving) {
    if (saving_ == saving) return;
    saving_ = saving;
    emit savingChanged(saving);
    emit changed();
}

void MiseEnLigneWizardState::fail(const QString& text) { emit toast(false, text, T("error")); }

void MiseEnLigneWizardState::goTo(int step) {
    step_ = std::clamp(step, 0, stepCount - 1);
    src_.progress.saveStep(shop_.id, step_);
    emit changed();
    if (step_ >= productsStep) runInBackground(ensureProducts());
}

void MiseEnLigneWizardState::chooseIntent(const QString& intent) {
    if (saving_ || step_ != intentStep) return;
    src_.progress.saveIntent(shop_.id, intent);
    intent_ = intent;
    goTo(shopStep);
}

void MiseEnLigneWizardState::setSlugText(const QString& text) {
    const QString kept = slugFieldText(text);
    if (kept == slug_) return;
    slug_ = kept;
    emit changed();
}

void MiseEnLigneWizardState::setOffreTypes(const QStringList& kinds) {
    if (kinds.isEmpty() || kinds == offre_) return;
    offre_ = kinds;
    emit changed();
}

QString MiseEnLigneWizardState::effectiveSlug() const {
    const QString typed = slug_.trimmed().toLower();
    return typed.isEmpty() ? shop_.siteWeb.slugParDefaut(shop_.nom) : typed;
}

QString MiseEnLigneWizardState::previewUrl() const {
    return StorefrontService::publicStorefrontUrl(src_.publicHost, effectiveSlug());
}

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

bool MiseEnLigneWizardState::skipLookPreferred() const {
    return intent_ == QStringLiteral("social_focus") || intent_ == QStringLiteral("catalog_only");
}

QString MiseEnLigneWizardState::lookSecondaryKey() const {
    return skipLookPreferred() ? trKey("ma_vitrine_look_use_default") : trKey("ma_vitrine_look_skip");
}

bool MiseEnLigneWizardState::digitalOnly() const { return SiteWebOffreProduits::isDigitalOnly(offre_); }

QCoro::Task<MiseEnLigneWizardState::Fresh> MiseEnLigneWizardState::freshShop() {
    const SessionServices& s = src_.settings.sessionServices();
    const Boutique held = shop_;
    if (held.id.isEmpty()) co_return Fresh{held, false};
    try {
        QCoro::Task<docdb::DocumentSnapshot> read = getDocOfflineSafe(s.guard, s.db.collection(Collections::boutiques).doc(held.id));
        const docdb::DocumentSnapshot snap = co_await read;
        if (snap.exists() && !snap.data().isEmpty()) co_return Fresh{Boutique::fromJson(held.id, snap.data()), true};
    } catch (const std::exception& e) {
        qCWarning(lcMiseEnLigneWizard) << "shop" << held.id << "not read fresh:" << e.what();
    }
    co_return Fresh{held, false};
}

SiteWebBoutique MiseEnLigneWizardState::buildSiteWeb(const Boutique& fresh, std::optional<QString> telephone, const QString& slug,
                                                     std::optional<QString> accent, std::optional<QString> themeStyle) const {
    const SiteWebBoutique& s = fresh.siteWeb;
    const bool paymentReady = s.djomyActif && fresh.djomyCredentialsReady();
    const bool byDefault = s.commandeSansPaiementParDefaut(paymentReady, fresh.suivreLivraison);
    // A choice the owner made on an active site stands; only a first activation takes the default.
    const bool sansPaiement = s.commandeSansPaiementActif ? true : (s.actif ? false : byDefault);
    const QString stored = s.titre.value_or(QString());
    SiteWebBoutique::Changes c;
    c.actif = true;
    c.slug = slug;
    c.titre = stored.trimmed().isEmpty() ? fresh.nom : stored;
    c.telephone = std::move(telephone);
    c.themeStyle = themeStyle ? *themeStyle : s.themeStyle;
    c.couleurPrincipale = accent ? *accent : s.couleurPrincipale;
    c.typesOffre = offre_;
    c.commandeSansPaiementActif = sansPaiement;
    return SiteWebOffreProduits::applyOrderDefaults(s.copyWith(c));
}

QCoro::Task<bool> MiseEnLigneWizardState::persistSiteWeb(Boutique fresh, SiteWebBoutique site) {
    QPointer<MiseEnLigneWizardState> self(this);
    const SessionServices& s = src_.settings.sessionServices();
    if (site.actif && src_.files) {
        QCoro::Task<SiteWebBoutique> logo = StorefrontLogoService::ensurePublicLogo(*src_.files, s.clock, fresh, site);
        site = co_await logo;
        if (!self) co_return false;
    }
    QCoro::Task<ShopSettingsService::SiteWebOutcome> writing = src_.settings.saveSiteWeb(fresh, site.toJson(), fresh.siteWeb.toJson());
    const ShopSettingsService::SiteWebOutcome out = co_await writing;
    if (!self) co_return false;
    if (!out.outcome.ok) {
        fail(out.outcome.errorText.isEmpty() ? T(out.outcome.errorKey) : out.outcome.errorText);
        co_return false;
    }
    if (out.outcome.shop) shop_ = *out.outcome.shop;
    if (onUpdated_) onUpdated_();
    if (site.actif && s.guard.isOnline()) {
        republish_.shop(shop_);
        republish_.products(shop_.id, entrepriseId());
    }
    co_return true;
}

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
        if (s.guard.isOnline()) {
            const StorefrontSlugService slugs(s.db);
            QCoro::Task<bool> asking = slugs.isSlugAvailable(slug, shop_.id, entrepriseId());
            taken = !co_await asking;
            if (!self) co_return;
        }
        if (taken) {
            fail(T("public_website_slug_taken"));
        } else {
            QCoro::Task<Fresh> reading = freshShop();
            const Fresh fresh = co_await reading;
            if (!self) co_return;
            const QString phone = phone_.trimmed();
            const SiteWebBoutique site = buildSiteWeb(fresh.shop, phone.isEmpty() ? std::nullopt : std::optional<QString>(phone), slug);
            QCoro::Task<bool> persisting = persistSiteWeb(fresh.shop, site);
            saved = co_await persisting;
            if (!self) co_return;
        }
    } catch (...) {
        if (!self) co_return;
        fail(ErrorTexts::shown(std::current_exception()));
    }
    setSaving(false);
    if (saved) goTo(lookStep);
}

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
        QCoro::Task<Fresh> reading = freshShop();
        const Fresh fresh = co_await reading;
        if (!self) co_return;
        const QString typed = slug_.trimmed().toLower();
        const QString slug = typed.isEmpty() ? fresh.shop.siteWeb.slugParDefaut(fresh.shop.nom) : typed;
        const QString theme = useDefaults ? defaultTheme : theme_;
        const QString accent = useDefaults ? defaultAccent : accent_;
        const QString phone = phone_.trimmed();
        const SiteWebBoutique site =
            buildSiteWeb(fresh.shop, phone.isEmpty() ? std::nullopt : std::optional<QString>(phone), slug, accent, theme);
        QCoro::Task<bool> persisting = persistSiteWeb(fresh.shop, site);
        saved = co_await persisting;
        if (!self) co_return;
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

int MiseEnLigneWizardState::withPhotoCount() const {
    return int(std::count_if(products_.begin(), products_.end(), [](const MiseEnLigneWizardProduct& p) { return p.hasPhoto(); }));
}

QCoro::Task<void> MiseEnLigneWizardState::ensureProducts() {
    if (productsLoaded_ || loadingProducts_) co_return;
    QPointer<MiseEnLigneWizardState> self(this);
    loadingProducts_ = true;
    productsError_.reset();
    emit changed();
    const QString entreprise = entrepriseId().trimmed();
    if (entreprise.isEmpty()) {
        loadingProducts_ = false;
        productsError_ = T("storefront_publish_load_error");
        emit changed();
        co_return;
    }
    std::vector<MiseEnLigneWizardProduct> built;
    std::optional<QString> failure;
    try {
        const SessionServices& s = src_.settings.sessionServices();
        const docdb::Query query = s.db.collection(MelProduitK::collection)
                                       .whereEqualTo(MelProduitK::categorieEntrepriseId, entreprise)
                                       .whereEqualTo(MelProduitK::categorieBoutiqueId, shop_.id);
        QCoro::Task<docdb::QuerySnapshot> read = getQueryOfflineSafe(s.guard, query);
        const docdb::QuerySnapshot snapshot = co_await read;
        const std::vector<docdb::DocumentSnapshot> docs = snapshot.docs();
        built.reserve(docs.size());
        for (const docdb::DocumentSnapshot& doc : docs) built.push_back(MiseEnLigneWizardProduct::fromDoc(doc.id(), doc.data()));
        std::stable_sort(built.begin(), built.end(), [](const MiseEnLigneWizardProduct& a, const MiseEnLigneWizardProduct& b) {
            return a.nom.toLower() < b.nom.toLower();
        });
    } catch (...) {
        failure = ErrorTexts::shown(std::current_exception());
    }
    if (!self) co_return;
    loadingProducts_ = false;
    if (failure) {
        productsError_ = failure;
    } else {
        products_ = std::move(built);
        selected_.clear();
        for (const MiseEnLigneWizardProduct& p : products_)
            if (p.publieEnLigne || p.hasPhoto()) selected_.insert(p.id);
        productsLoaded_ = true;
    }
    emit productsReset();
    emit changed();
}

void MiseEnLigneWizardState::retryProducts() {
    productsLoaded_ = false;
    runInBackground(ensureProducts());
}

void MiseEnLigneWizardState::toggleProduct(const QString& id) {
    if (!selected_.remove(id)) selected_.insert(id);
    emit changed();
}

void MiseEnLigneWizardState::selectAllProducts() {
    selected_.clear();
    for (const MiseEnLigneWizardProduct& p : products_) selected_.insert(p.id);
    emit changed();
}

void MiseEnLigneWizardState::selectProductsWithPhoto() {
    selected_.clear();
    for (const MiseEnLigneWizardProduct& p : products_)
        if (p.hasPhoto()) selected_.insert(p.id);
    emit changed();
}

void MiseEnLigneWizardState::selectNoneProducts() {
    selected_.clear();
    emit changed();
}

void MiseEnLigneWizardState::toggleAllProducts() {
    if (products_.empty()) return;
    allSelected() ? selectNoneProducts() : selectAllProducts();
}

QStringList MiseEnLigneWizardState::selectedInOrder() const {
    QStringList ids;
    for (const MiseEnLigneWizardProduct& p : products_)
        if (selected_.contains(p.id)) ids.append(p.id);
    return ids;
}

QCoro::Task<void> MiseEnLigneWizardState::publishSelectedProducts() {
    if (saving_) co_return;
    std::vector<MiseEnLigneWizardProduct*> chosen;
    for (MiseEnLigneWizardProduct& p : products_)
        if (selected_.contains(p.id)) chosen.push_back(&p);
    if (chosen.empty()) {
        fail(T("ma_vitrine_products_none"));
        co_return;
    }
    if (!mayManage()) {
        fail(T("access_denied"));
        co_return;
    }
    QPointer<MiseEnLigneWizardState> self(this);
    setSaving(true);
    const int count = int(chosen.size());
    QStringList ids;
    std::vector<ProduitBulkPatch> changes;
    for (const MiseEnLigneWizardProduct* p : chosen) {
        if (p->publieEnLigne) continue;
        ids.append(p->id);
        changes.push_back(ProduitBulkPatch{Produit::fromJson(p->id, p->data), docdb::Map{{MelProduitK::publieEnLigne, true}}});
    }
    std::optional<QString> failure;
    try {
        if (!changes.empty()) {
            const SessionServices& s = src_.settings.sessionServices();
            const ProduitBulkWriter writer(src_.session, s.db, s.guard);
            QCoro::Task<ProduitBulkReport> writing = writer.write(std::move(changes), QStringLiteral("mise en ligne publish"));
            const ProduitBulkReport report = co_await writing;
            if (!self) co_return;
            for (MiseEnLigneWizardProduct& p : products_) {
                if (!ids.contains(p.id) || !report.landed(p.id)) continue;
                p.publieEnLigne = true;
                p.data.insert(MelProduitK::publieEnLigne, true);
            }
            if (!report.refused.empty()) failure = ErrorTexts::shown(report.refused.front().reason);
        }
    } catch (...) {
        if (!self) co_return;
        failure = ErrorTexts::shown(std::current_exception());
    }
    // What did land is online either way; the storefront copies follow whatever the link.
    republish_.products(shop_.id, entrepriseId());
    emit productsReset();
    setSaving(false);
    if (failure) {
        fail(*failure);
        co_return;
    }
    emit toast(true, CountText::tr(QStringLiteral("ma_vitrine_products_published"), count),
               T("operation_successful"));
    goTo(socialStep);
}

bool MiseEnLigneWizardState::shopShared() const { return src_.presence && src_.presence->hasSharedShop(shop_.id); }

bool MiseEnLigneWizardState::anyShared() const {
    return shopShared() || sharedWhatsapp_ || sharedSms_ || sharedInstagram_ || shownQr_ || postedCarousel_;
}

int MiseEnLigneWizardState::onlineCount() const {
    const bool none = selected_.isEmpty();
    return int(std::count_if(products_.begin(), products_.end(), [&](const MiseEnLigneWizardProduct& p) {
        return p.publieEnLigne || (!none && selected_.contains(p.id));
    }));
}

QString MiseEnLigneWizardState::finishKey() const {
    return anyShared() ? trKey("ma_vitrine_finish") : trKey("ma_vitrine_finish_without_share");
}

QCoro::Task<void> MiseEnLigneWizardState::runShare(QCoro::Task<void> sharing, bool MiseEnLigneWizardState::*flag) {
    QPointer<MiseEnLigneWizardState> self(this);
    try {
        co_await sharing;
    } catch (...) {
        // The services tell their own outcomes; only an opener's error comes this far.
        if (self) fail(ErrorTexts::shown(std::current_exception()));
        co_return;
    }
    if (!self) co_return;
    this->*flag = true;
    emit changed();
}

QCoro::Task<void> MiseEnLigneWizardState::shareWhatsapp() {
    if (!src_.share) co_return;
    QCoro::Task<void> t = runShare(src_.share->shareShopViaWhatsApp(shop_), &MiseEnLigneWizardState::sharedWhatsapp_);
    co_await t;
}

QCoro::Task<void> MiseEnLigneWizardState::shareSms() {
    if (!src_.share) co_return;
    QCoro::Task<void> t = runShare(src_.share->shareShopViaSms(shop_), &MiseEnLigneWizardState::sharedSms_);
    co_await t;
}

QCoro::Task<void> MiseEnLigneWizardState::copyInstagramCaption() {
    if (!src_.share) co_return;
    QCoro::Task<void> t = runShare(src_.share->copyInstagramCaption(shop_), &MiseEnLigneWizardState::sharedInstagram_);
    co_await t;
}

QString MiseEnLigneWizardState::showQr() const { return src_.presence ? src_.presence->shopUrl(shop_) : previewUrl(); }

void MiseEnLigneWizardState::qrShared() {
    if (src_.share) src_.share->recordQrShared(shop_);
    shownQr_ = true;
    emit changed();
}

void MiseEnLigneWizardState::markCarouselUsed() {
    postedCarousel_ = true;
    emit changed();
}

void MiseEnLigneWizardState::finishWizard(bool completed) {
    if (completed) src_.progress.markCompleted(shop_.id);
    emit finished(completed);
}
