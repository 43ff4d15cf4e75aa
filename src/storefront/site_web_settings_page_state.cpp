/*
 * Holds the state behind a shop's storefront settings page and moves it between the stored
 * document, the form and the write service. start() applies the shop's own copy, then a background
 * read refreshes it, builds the form and ends the loading; save() refuses to run before that.
 * Edits live in two places: most fields in form_, while slug, pictures, theme, font, accent and
 * offer kinds also have members that signals announce. save() reads the document again and built()
 * lays the edits over that fresh copy. Coroutines hold a QPointer to the page and test it after a
 * wait, before touching members.
 */
#include "storefront/site_web_settings_page_state.h"

#include "catalogue/storefront_produit_sync.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/collections.h"
#include "foundation/offline_safe.h"
#include "foundation/picture_preparation.h"
#include "foundation/storefront_urls.h"
#include "foundation/write_guard_service.h"
#include "session/session_services.h"
#include "session/site_web_boutique_keys.h"
#include "session/site_web_offre_produits.h"
#include "session/storefront_public_sync.h"
#include "shop_admin/shop_settings_service.h"
#include "storefront/storefront_slug_service.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSiteWebSettingsPage, "dorvik.storefront.settings_page")

using Form = SiteWebSettingsForm;
using Img = SiteWebSettingsPageState::Image;

namespace {
const QString& kSiteWebDefaultAccent = SiteWebBoutiqueKeys::couleurParDefaut;

QString siteWebPageText(const std::optional<QString>& t) { return t.value_or(QString()); }

// An unset dimension gives an empty field rather than "0", while 240 gives "240". built() turns
// the text back into a number through parseLogoDimension.
QString siteWebPageDimension(const std::optional<qint64>& n) { return n ? QString::number(*n) : QString(); }

// A picture wider than the storefront shows is narrowed before it is sent.
StorefrontLogoService::ImageFile siteWebPagePrepared(StorefrontLogoService::ImageFile file) {
    // Only the bytes are replaced, and only when widthBounded returns a result; otherwise the
    // picture goes up as it was received.
    if (const auto narrowed = PicturePreparation::widthBounded(file.bytes, 1920, 85)) file.bytes = *narrowed;
    return file;
}
}  // namespace

// current_ is initialised from the member shop_, not from the parameter, which has already been
// moved from by then. This relies on shop_ being declared before current_ in the class, since
// members are initialised in declaration order.
SiteWebSettingsPageState::SiteWebSettingsPageState(Sources sources, Boutique shop, std::function<void()> onSaved, Republish republish,
                                                   QObject* parent)
    : QObject(parent), src_(std::move(sources)), shop_(std::move(shop)), onSaved_(std::move(onSaved)), republish_(std::move(republish)),
      current_(shop_.siteWeb) {
    const SessionServices& s = src_.settings.sessionServices();
    // A caller's own function is kept; only an empty one gets the sync service. The lambda copies
    // db and refers to guard, and captures nothing of the page, so a sync may go on after the page
    // is closed as long as the session's guard lives.
    if (!republish_.shop)
        republish_.shop = [db = s.db, &guard = s.guard](const Boutique& b) {
            runInBackground(StorefrontPublicSync::syncBoutique(db, guard, b), logBackgroundFailure(QStringLiteral("storefront shop sync")));
        };
    if (!republish_.products)
        republish_.products = [db = s.db, &guard = s.guard](const QString& id, const QString& entrepriseId) {
            runInBackground(StorefrontProduitSync::syncAllPublishedForBoutique(guard, db, id, entrepriseId),
                            logBackgroundFailure(QStringLiteral("storefront products republish")));
        };
}

// Gives the form key under which a picture's address is kept. buildForm, uploadImage and
// removeImage all go through it, so a key changed here changes for the three together; the save
// itself takes addresses from urls_.
QString SiteWebSettingsPageState::fieldOf(Image image) {
    switch (image) {
    case Img::logo: return QStringLiteral("site_web_logo");
    case Img::hero: return QStringLiteral("site_web_hero_image");
    case Img::banner1: return QStringLiteral("site_web_banner1_image");
    case Img::banner2: return QStringLiteral("site_web_banner2_image");
    }
    // The switch has no default, which lets the compiler warn about a new Image value left out;
    // this return only serves a value outside the enum.
    return {};
}

// The list setPolice accepts. It is built on the first call and handed out by reference, so
// callers may keep the reference.
const QStringList& SiteWebSettingsPageState::fontIds() {
    static const QStringList ids{QString(), QStringLiteral("roboto"), QStringLiteral("playfair"), QStringLiteral("lato"),
                                 QStringLiteral("dm_sans"), QStringLiteral("poppins")};
    return ids;
}

// Answers from the kinds now picked, saved or not, so the page can follow the picker before
// anything is written.
bool SiteWebSettingsPageState::vendPhysique() const { return SiteWebOffreProduits::vendPhysique(offre_); }
bool SiteWebSettingsPageState::digitalOnly() const { return SiteWebOffreProduits::isDigitalOnly(offre_); }

// Built from slug_, so the address shown follows the typing in setSlugText before any save.
QString SiteWebSettingsPageState::publicUrl() const { return StorefrontService::publicStorefrontUrl(src_.publicHost, slug_); }

bool SiteWebSettingsPageState::mayManage() const { return src_.settings.mayManageStorefront(); }

QString SiteWebSettingsPageState::entrepriseId() const { return shop_.entreprise.value(QStringLiteral("id")).toString(); }

// The stored settings are shown at once and the fresh read replaces them when it arrives. loading_
// stays true in between, and the form is still empty until reloadFreshSiteWeb builds it.
void SiteWebSettingsPageState::start() {
    applySiteWeb(shop_.siteWeb);
    QPointer<SiteWebSettingsPageState> self(this);
    // The page is passed as a parameter instead of a capture: a coroutine copies its parameters
    // into its own frame, whereas captures live in the lambda object, which is gone once this
    // statement ends.
    runInBackground([](QPointer<SiteWebSettingsPageState> page) -> QCoro::Task<void> {
        if (!page) co_return;
        QCoro::Task<void> reload = page->reloadFreshSiteWeb();
        co_await reload;
    }(self));
}

// Reads the shop's document and never lets a std::exception from the read out. A result with a
// boutique means the settings come from the document or from the shop already held; one without a
// boutique means the read failed and the settings are only the last known ones.
QCoro::Task<SiteWebSettingsPageState::Fresh> SiteWebSettingsPageState::fetchFreshBoutique() {
    // A shop without an id has no document to ask for, so its own copy counts as the fresh one.
    if (shop_.id.isEmpty()) co_return Fresh{shop_, shop_.siteWeb};
    const SessionServices& s = src_.settings.sessionServices();
    // Taken before the wait, so a failed read answers with the settings as they stood when it was
    // asked for.
    const SiteWebBoutique held = current_;
    try {
        QCoro::Task<docdb::DocumentSnapshot> read = getDocOfflineSafe(s.guard, s.db.collection(Collections::boutiques).doc(shop_.id));
        const docdb::DocumentSnapshot snap = co_await read;
        // A missing or empty document is not treated as a failure: parsing it would replace the
        // shop's known settings with blanks, so the held shop is returned instead.
        if (!snap.exists() || snap.data().isEmpty()) co_return Fresh{shop_, shop_.siteWeb};
        Boutique b = Boutique::fromJson(shop_.id, snap.data());
        co_return Fresh{b, b.siteWeb};
    } catch (const std::exception& e) {
        qCWarning(lcSiteWebSettingsPage) << "storefront settings of shop" << shop_.id << "not read fresh:" << e.what();
    }
    // The empty boutique tells reloadFreshSiteWeb not to republish. save() looks only at the
    // settings, so it can still go on from the held ones.
    co_return Fresh{std::nullopt, held};
}

// Ends the loading whether or not the read succeeded, since fetchFreshBoutique falls back to held
// settings. The order matters: members first, then the form, then the loading flag, then the
// republishing.
QCoro::Task<void> SiteWebSettingsPageState::reloadFreshSiteWeb() {
    QPointer<SiteWebSettingsPageState> self(this);
    QCoro::Task<Fresh> fetching = fetchFreshBoutique();
    const Fresh fresh = co_await fetching;
    if (!self) co_return;
    // Must come before buildForm, which takes the slug and the four picture addresses from the
    // members set here.
    applySiteWeb(fresh.siteWeb);
    buildForm();
    // Cleared only once the form has its fields, so whoever hears loadingChanged can read form()
    // and save() no longer refuses.
    loading_ = false;
    emit loadingChanged(false);
    // Only a storefront that is switched on is republished, and only from a boutique the read
    // returned: after a failed read, old settings are not pushed out to the public copy.
    if (fresh.boutique && fresh.boutique->siteWeb.actif) {
        republish_.shop(*fresh.boutique);
        republish_.products(fresh.boutique->id, fresh.boutique->entreprise.value(QStringLiteral("id")).toString());
    }
}

// Makes the given settings the page's whole selection, dropping picks that were not saved. The
// form is not touched. Members are all assigned before the first signal, so a listener that reads
// another getter sees the new state and not a mix.
void SiteWebSettingsPageState::applySiteWeb(const SiteWebBoutique& site) {
    // A slug that is blank after trimming is replaced by one made from the shop's name; any other
    // is kept exactly as stored.
    slug_ = site.slug.trimmed().isEmpty() ? site.slugParDefaut(shop_.nom) : site.slug;
    current_ = site;
    // The order is that of the Image enum, logo 0, hero 1, banner1 2, banner2 3, because the
    // arrays are indexed by size_t(image). A new picture needs its place here and a larger array
    // size.
    urls_ = {siteWebPageText(site.logo), siteWebPageText(site.heroImage), siteWebPageText(site.vitrineCopy.banniere1.image),
             siteWebPageText(site.vitrineCopy.banniere2.image)};
    theme_ = site.themeStyle;
    police_ = site.police;
    accent_ = site.couleurPrincipale;
    offre_ = site.typesOffre;
    // Removal marks belong to the edits being replaced. Left set, they would make the next save
    // drop a picture that these settings contain.
    removed_ = {};
    emit slugChanged(slug_);
    emit themeChanged(theme_);
    emit accentChanged(accent_);
    emit offreTypesChanged(offre_);
    for (Img i : {Img::logo, Img::hero, Img::banner1, Img::banner2}) emit imageChanged(i, urls_[size_t(i)]);
    emit currentChanged();
}

// Fills the form with each field's starting value. These also become the initials that built()
// hands to pickString next to the edited values, so a field shown with a fallback, such as the
// shop's name for an empty title, has that fallback as its initial.
void SiteWebSettingsPageState::buildForm() {
    // Built once, from the settings that ended the loading; the fields keep their own values after.
    if (!form_.values().isEmpty()) return;
    const SiteWebBoutique& s = current_;
    const SiteWebVitrineCopy& c = s.vitrineCopy;
    form_.add(QStringLiteral("site_web_actif"), s.actif);
    // The computed slug_, not s.slug, so a shop that has no slug yet starts with the one made from
    // its name.
    form_.add(QStringLiteral("site_web_slug"), slug_);
    form_.add(QStringLiteral("site_web_titre"), s.titre.value_or(shop_.nom));
    form_.add(QStringLiteral("site_web_description"), siteWebPageText(s.description));
    form_.add(QStringLiteral("site_web_telephone"), s.telephone ? *s.telephone : shop_.telephone.value_or(QString()));
    form_.add(QStringLiteral("site_web_couleur"), s.couleurPrincipale);
    form_.add(QStringLiteral("site_web_logo_largeur"), siteWebPageDimension(s.logoLargeur));
    form_.add(QStringLiteral("site_web_logo_hauteur"), siteWebPageDimension(s.logoHauteur));
    form_.add(QStringLiteral("site_web_afficher_nom_header"), s.afficherNomHeader);
    for (Img i : {Img::logo, Img::hero, Img::banner1, Img::banner2}) form_.add(fieldOf(i), urls_[size_t(i)]);
    form_.add(QStringLiteral("site_web_hero_titre"), siteWebPageText(s.heroTitre));
    form_.add(QStringLiteral("site_web_hero_sous_titre"), siteWebPageText(s.heroSousTitre));
    form_.add(QStringLiteral("site_web_promo_bandeau"), siteWebPageText(c.promoBandeau));
    form_.add(QStringLiteral("site_web_cta_primaire"), siteWebPageText(c.ctaPrimaire));
    form_.add(QStringLiteral("site_web_cta_secondaire"), siteWebPageText(c.ctaSecondaire));
    form_.add(QStringLiteral("site_web_section_produits"), siteWebPageText(c.sectionProduits));
    const std::pair<QString, const SiteWebStoryBanner*> banners[] = {{QStringLiteral("site_web_banner1_"), &c.banniere1},
                                                                    {QStringLiteral("site_web_banner2_"), &c.banniere2}};
    for (const auto& [prefix, b] : banners) {
        form_.add(prefix + QStringLiteral("titre"), siteWebPageText(b->titre));
        form_.add(prefix + QStringLiteral("sous_titre"), siteWebPageText(b->sousTitre));
        form_.add(prefix + QStringLiteral("cta"), siteWebPageText(b->cta));
        // Comparing addresses tells which banner this is: with no stored action the first starts
        // on "catalogue" and the second on "composer".
        const QString fallbackAction = b == &c.banniere1 ? QStringLiteral("catalogue") : QStringLiteral("composer");
        form_.add(prefix + QStringLiteral("action"), b->action.value_or(fallbackAction));
    }
    form_.add(QStringLiteral("site_web_afficher_footer"), s.afficherFooter);
    form_.add(QStringLiteral("site_web_footer_afficher_nom"), s.footerAfficherNom);
    form_.add(QStringLiteral("site_web_footer_afficher_contact"), s.footerAfficherContact);
    form_.add(QStringLiteral("site_web_footer_texte"), siteWebPageText(s.footerTexte));
    form_.add(QStringLiteral("site_web_mentions_legales"), siteWebPageText(s.mentionsLegales));
    form_.add(QStringLiteral("site_web_cgv"), siteWebPageText(s.cgv));
    form_.add(QStringLiteral("site_web_politique_confidentialite"), siteWebPageText(s.politiqueConfidentialite));
    form_.add(QStringLiteral("site_web_politique_retours"), siteWebPageText(s.politiqueRetours));
    form_.add(QStringLiteral("site_web_afficher_prix"), s.afficherPrix);
    form_.add(QStringLiteral("site_web_djomy_actif"), s.djomyActif);
    form_.add(QStringLiteral("site_web_retrait_magasin"), s.retraitMagasinActif);
    form_.add(QStringLiteral("site_web_livraison"), s.livraisonActif);
    form_.add(QStringLiteral("site_web_delai_livraison_defaut"), siteWebPageText(s.delaiLivraisonDefaut));
    form_.add(QStringLiteral("site_web_paiement_livraison"), s.paiementLivraisonActif);
    form_.add(QStringLiteral("site_web_composer_cadeau"), s.composerCadeauActif);
    form_.add(QStringLiteral("site_web_commande_sans_paiement"), s.commandeSansPaiementActif);
    // A template that is missing or only spaces is shown as the translated default, so the field
    // starts with a usable text. A stored one is shown untrimmed.
    const auto sms = [&](const char* field, const std::optional<QString>& stored, const char* defaultKey) {
        const bool blank = !stored || stored->trimmed().isEmpty();
        form_.add(QString::fromUtf8(field), blank ? T(QString::fromUtf8(defaultKey)) : *stored);
    };
    sms("sms_commande_confirmee", s.smsTemplates.commandeConfirmee, "storefront_sms_order_confirmed_template");
    sms("sms_fulfillment", s.smsTemplates.fulfillment, "storefront_sms_fulfillment_template");
    sms("sms_livreur_proposition", s.smsTemplates.livreurProposition, "storefront_sms_livreur_proposition_template");
    sms("sms_code_validation", s.smsTemplates.codeValidationLivraison, "storefront_sms_code_validation_template");
}

// The form keeps the text as typed while slug_ holds the trimmed lower-case form: " Ma-Boutique "
// stays in the field and gives "ma-boutique". Typing that changes only case or outer spaces sends
// no signal.
void SiteWebSettingsPageState::setSlugText(const QString& text) {
    form_.set(QStringLiteral("site_web_slug"), text);
    const QString slug = text.trimmed().toLower();
    if (slug == slug_) return;
    slug_ = slug;
    emit slugChanged(slug_);
}

// Works out the order switches on a copy of current_ carrying the new kinds, then writes the
// results into the form. Switches flipped by hand since the last save are overwritten. current_
// itself stays as stored, and built() applies the same defaults again at save time.
void SiteWebSettingsPageState::setOffreTypes(const QStringList& kinds) {
    if (kinds.isEmpty()) return;
    offre_ = kinds;
    SiteWebBoutique site = current_;
    site.typesOffre = kinds;
    const SiteWebBoutique d = SiteWebOffreProduits::applyOrderDefaults(site);
    form_.set(QStringLiteral("site_web_retrait_magasin"), d.retraitMagasinActif);
    form_.set(QStringLiteral("site_web_livraison"), d.livraisonActif);
    form_.set(QStringLiteral("site_web_paiement_livraison"), d.paiementLivraisonActif);
    form_.set(QStringLiteral("site_web_composer_cadeau"), d.composerCadeauActif);
    emit offreTypesChanged(offre_);
}

// Clearing the text brings back the default colour, so accent_ and the form field are given the
// same value and neither is left blank.
void SiteWebSettingsPageState::setAccent(const QString& text) {
    const QString t = text.trimmed();
    accent_ = t.isEmpty() ? kSiteWebDefaultAccent : t;
    form_.set(QStringLiteral("site_web_couleur"), accent_);
    emit accentChanged(accent_);
}

// An id outside fontIds() is ignored and the earlier choice stays. No signal is sent; built()
// reads police_ directly, as the font has no form field.
void SiteWebSettingsPageState::setPolice(const QString& id) {
    if (fontIds().contains(id)) police_ = id;
}

// Replaces the stored settings alone. applySiteWeb would also reset the slug, pictures, accent and
// kinds, losing edits made in other sections.
void SiteWebSettingsPageState::setDomainSettings(const SiteWebBoutique& site) {
    current_ = site;
    emit currentChanged();
}

void SiteWebSettingsPageState::setSaving(bool saving) {
    if (saving_ == saving) return;
    saving_ = saving;
    emit savingChanged(saving);
}

void SiteWebSettingsPageState::fail(const QString& text) { emit toast(false, text, T(QStringLiteral("error"))); }

// The id is taken by value because the coroutine still needs it after it suspends. saving_ is
// shared with save(), so a theme write and a full save cannot run at the same time on this page.
QCoro::Task<void> SiteWebSettingsPageState::selectTheme(QString id) {
    if (id == theme_ || saving_) co_return;
    if (!mayManage()) {
        fail(T(QStringLiteral("access_denied")));
        co_return;
    }
    QPointer<SiteWebSettingsPageState> self(this);
    setSaving(true);
    // Shown as selected before the write is answered, so the picker reacts at once.
    theme_ = id;
    emit themeChanged(id);
    // Sends the single key "theme_style", with the settings last known as the third argument. Form
    // edits are not part of this write and wait for save().
    QCoro::Task<ShopSettingsService::SiteWebOutcome> writing =
        src_.settings.saveSiteWeb(shop_, docdb::Map{{QStringLiteral("theme_style"), id}}, current_.toJson());
    const ShopSettingsService::SiteWebOutcome out = co_await writing;
    if (!self) co_return;
    if (out.outcome.ok) {
        try {
            // Only current_ takes the stored result. Going through applySiteWeb here would throw
            // away edits that are still waiting for a save.
            current_ = SiteWebBoutique::fromJson(out.siteWeb, shop_.typeActivite, false);
            emit currentChanged();
            if (onSaved_) onSaved_();
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
        }
    } else {
        // A ready text from the service is shown as it is; the translation key is used only when
        // there is none.
        fail(out.outcome.errorText.isEmpty() ? T(out.outcome.errorKey) : out.outcome.errorText);
    }
    setSaving(false);
}

// Each picture has its own flag, so a hero and a logo can upload side by side while a second
// upload of the same one is ignored. The address reaches the shop's settings only through the next
// save().
QCoro::Task<void> SiteWebSettingsPageState::uploadImage(Image image, StorefrontLogoService::ImageFile file) {
    const size_t i = size_t(image);
    if (uploading_[i]) co_return;
    if (!mayManage()) {
        fail(T(QStringLiteral("access_denied")));
        co_return;
    }
    // Both tables are indexed by the Image value, so they must keep the enum's order. The two
    // banners have separate file names and share one message.
    static const char* const names[] = {"logo", "hero", "banner1", "banner2"};
    static const char* const successKeys[] = {"public_website_logo_uploaded", "public_website_hero_uploaded",
                                              "public_website_banner_uploaded", "public_website_banner_uploaded"};
    QPointer<SiteWebSettingsPageState> self(this);
    uploading_[i] = true;
    emit uploadingChanged(image, true);
    const SessionServices& s = src_.settings.sessionServices();
    try {
        QCoro::Task<QString> upload = StorefrontLogoService::uploadSiteWebImage(
            src_.files, s.clock, QString::fromUtf8(names[i]), siteWebPagePrepared(std::move(file)), QStringLiteral("site_web/") + shop_.id);
        const QString url = co_await upload;
        if (!self) co_return;
        // Assigned only after the upload has returned, so a failed upload leaves the earlier
        // picture in place. Clearing the removal mark matters when a picture was removed and then
        // replaced before saving.
        urls_[i] = url;
        removed_[i] = false;
        form_.set(fieldOf(image), url);
        emit imageChanged(image, url);
        emit toast(true, T(QString::fromUtf8(successKeys[i])), T(QStringLiteral("operation_successful")));
    } catch (const std::exception& e) {
        if (!self) co_return;
        // An Error carrying a translation key is shown translated; any other exception shows its
        // own text.
        const auto* d = dynamic_cast<const dorvik::Error*>(&e);
        fail(d && !d->translationKey().isEmpty() ? T(d->translationKey()) : QString::fromUtf8(e.what()));
    }
    // Reached after success and after a caught exception, so the picture can be tried again. A
    // page that has gone returned earlier.
    uploading_[i] = false;
    emit uploadingChanged(image, false);
}

// Marks the picture as taken away without deleting the file or writing the settings; the save does
// that part. Refused during an upload, whose end would otherwise bring back an address and clear
// the mark.
void SiteWebSettingsPageState::removeImage(Image image) {
    const size_t i = size_t(image);
    if (uploading_[i]) return;
    urls_[i].clear();
    removed_[i] = true;
    form_.set(fieldOf(image), QString());
    emit imageChanged(image, QString());
}

// Returns the settings to write, starting from a copy of the fresh read so that keys the page does
// not edit survive. Form fields come from v; pictures, theme, font, accent and kinds come from the
// members. It changes nothing in the page.
SiteWebBoutique SiteWebSettingsPageState::built(const QVariantMap& v, const SiteWebBoutique& fresh) const {
    const QVariantMap init = form_.initials();
    const auto str = [&](const char* name, const std::optional<QString>& fallback) {
        return Form::pickString(v, init, QString::fromUtf8(name), fallback);
    };
    const auto flag = [&](const char* name, bool fallback) { return Form::pickBool(v, QString::fromUtf8(name), fallback); };
    // Without a physical kind, pickup, delivery, payment on delivery and gift composing are all
    // written as off, whatever their switches say.
    const bool physical = SiteWebOffreProduits::vendPhysique(offre_);
    SiteWebBoutique s = fresh;
    s.actif = flag("site_web_actif", fresh.actif);
    s.slug = str("site_web_slug", fresh.slug).value_or(QString()).toLower();
    // A save cannot erase the slug: an empty result keeps the one already stored.
    if (s.slug.isEmpty()) s.slug = fresh.slug;
    s.titre = str("site_web_titre", fresh.titre);
    s.description = str("site_web_description", fresh.description);
    s.telephone = str("site_web_telephone", fresh.telephone);
    s.couleurPrincipale = accent_.trimmed().isEmpty() ? fresh.couleurPrincipale : accent_.trimmed();
    s.afficherPrix = flag("site_web_afficher_prix", fresh.afficherPrix);
    s.afficherNomHeader = flag("site_web_afficher_nom_header", fresh.afficherNomHeader);
    s.retraitMagasinActif = physical && flag("site_web_retrait_magasin", fresh.retraitMagasinActif);
    s.livraisonActif = physical && flag("site_web_livraison", fresh.livraisonActif);
    s.delaiLivraisonDefaut = str("site_web_delai_livraison_defaut", fresh.delaiLivraisonDefaut);
    // Reads s.livraisonActif, so it must follow that assignment. With delivery off and payment on
    // delivery on, the result is off.
    s.paiementLivraisonActif = physical && s.livraisonActif && flag("site_web_paiement_livraison", fresh.paiementLivraisonActif);
    s.commandeSansPaiementActif = flag("site_web_commande_sans_paiement", fresh.commandeSansPaiementActif);
    s.djomyActif = flag("site_web_djomy_actif", fresh.djomyActif);
    s.composerCadeauActif = physical && flag("site_web_composer_cadeau", fresh.composerCadeauActif);
    // The mark is passed along with the address because an empty address alone does not say
    // whether the user removed the picture or there never was one.
    s.logo = Form::resolveImageUrl(urls_[size_t(Img::logo)], fresh.logo, removed_[size_t(Img::logo)]);
    // A key absent from the values keeps the stored dimension; one that is present is parsed, even
    // when its text is empty.
    const auto dimension = [&](const char* name, const std::optional<qint64>& stored) {
        const QString n = QString::fromUtf8(name);
        return v.contains(n) ? SiteWebBoutique::parseLogoDimension(docdb::Value(v.value(n).toString())) : stored;
    };
    s.logoLargeur = dimension("site_web_logo_largeur", fresh.logoLargeur);
    s.logoHauteur = dimension("site_web_logo_hauteur", fresh.logoHauteur);
    s.heroImage = Form::resolveImageUrl(urls_[size_t(Img::hero)], fresh.heroImage, removed_[size_t(Img::hero)]);
    s.heroTitre = str("site_web_hero_titre", fresh.heroTitre);
    s.heroSousTitre = str("site_web_hero_sous_titre", fresh.heroSousTitre);
    SiteWebVitrineCopy& c = s.vitrineCopy;
    const SiteWebVitrineCopy& fc = fresh.vitrineCopy;
    c.ctaPrimaire = str("site_web_cta_primaire", fc.ctaPrimaire);
    c.ctaSecondaire = str("site_web_cta_secondaire", fc.ctaSecondaire);
    c.promoBandeau = str("site_web_promo_bandeau", fc.promoBandeau);
    c.sectionProduits = str("site_web_section_produits", fc.sectionProduits);
    const auto banner = [&](SiteWebStoryBanner& b, const SiteWebStoryBanner& f, Img image, const QString& prefix) {
        const auto pick = [&](const QString& key, const std::optional<QString>& fallback) {
            return Form::pickString(v, init, prefix + key, fallback);
        };
        b.image = Form::resolveImageUrl(urls_[size_t(image)], f.image, removed_[size_t(image)]);
        b.titre = pick(QStringLiteral("titre"), f.titre);
        b.sousTitre = pick(QStringLiteral("sous_titre"), f.sousTitre);
        b.cta = pick(QStringLiteral("cta"), f.cta);
        const auto action = pick(QStringLiteral("action"), f.action);
        // When pick gives nothing the stored action stays, unlike the titles and button text,
        // which may become unset.
        b.action = action ? action : f.action;
    };
    banner(c.banniere1, fc.banniere1, Img::banner1, QStringLiteral("site_web_banner1_"));
    banner(c.banniere2, fc.banniere2, Img::banner2, QStringLiteral("site_web_banner2_"));
    s.afficherFooter = flag("site_web_afficher_footer", fresh.afficherFooter);
    s.footerAfficherNom = flag("site_web_footer_afficher_nom", fresh.footerAfficherNom);
    s.footerAfficherContact = flag("site_web_footer_afficher_contact", fresh.footerAfficherContact);
    s.footerTexte = str("site_web_footer_texte", fresh.footerTexte);
    s.mentionsLegales = str("site_web_mentions_legales", fresh.mentionsLegales);
    s.cgv = str("site_web_cgv", fresh.cgv);
    s.politiqueConfidentialite = str("site_web_politique_confidentialite", fresh.politiqueConfidentialite);
    s.politiqueRetours = str("site_web_politique_retours", fresh.politiqueRetours);
    s.themeStyle = theme_;
    s.police = police_;
    // The domain keys and "mode_commande" stay as the fresh read found them (s started from it).
    const auto sms = [&](const char* name, const std::optional<QString>& f) {
        const auto t = str(name, f);
        return t ? t : f;
    };
    const SiteWebSmsTemplates& ft = fresh.smsTemplates;
    s.smsTemplates.commandeConfirmee = sms("sms_commande_confirmee", ft.commandeConfirmee);
    s.smsTemplates.fulfillment = sms("sms_fulfillment", ft.fulfillment);
    s.smsTemplates.livreurProposition = sms("sms_livreur_proposition", ft.livreurProposition);
    s.smsTemplates.codeValidationLivraison = sms("sms_code_validation", ft.codeValidationLivraison);
    // Must be set before the last call, since applyOrderDefaults is given the settings with the
    // new kinds and has the final word on them.
    s.typesOffre = offre_;
    return SiteWebOffreProduits::applyOrderDefaults(s);
}

// Checks what can be refused locally, reads the document afresh, builds the settings, asks whether
// the slug is free, prepares the logo and then writes. Nothing is written before the last of
// these, so a refusal on the way leaves the stored settings as they were.
QCoro::Task<void> SiteWebSettingsPageState::save() {
    if (saving_ || loading_) co_return;
    if (!mayManage()) {
        fail(T(QStringLiteral("access_denied")));
        co_return;
    }
    const QString slugKey = QStringLiteral("site_web_slug");
    const QString slugError = Form::slugError(form_.text(slugKey), trKey("public_website_slug_required"));
    // Called with an empty error too, so a message left from an earlier attempt does not stay on a
    // corrected field.
    form_.setError(slugKey, slugError);
    if (!slugError.isEmpty()) {
        // The address field may be in a section not on screen: the refusal is said where the save was pressed.
        fail(T(slugError));
        co_return;
    }
    // setOffreTypes never stores an empty list, but settings applied from the document can bring
    // one.
    if (offre_.isEmpty()) {
        fail(T(QStringLiteral("site_web_offre_produits_required")));
        co_return;
    }
    QPointer<SiteWebSettingsPageState> self(this);
    setSaving(true);
    const SessionServices& s = src_.settings.sessionServices();
    try {
        // The fields are copied before the first wait, so text typed during the read is not in
        // this save. What built() takes from members is read after the wait.
        const QVariantMap values = form_.values();
        QCoro::Task<Fresh> fetching = fetchFreshBoutique();
        const SiteWebBoutique fresh = (co_await fetching).siteWeb;
        if (!self) co_return;
        SiteWebBoutique site = built(values, fresh);
        bool taken = false;
        // The slug is checked only for a storefront being published and only when online, as the
        // question goes to the database. Offline, or with the storefront off, the save goes on
        // without it.
        if (site.actif && s.guard.isOnline()) {
            const StorefrontSlugService slugs(s.db);
            QCoro::Task<bool> asking = slugs.isSlugAvailable(site.slug, shop_.id, entrepriseId());
            taken = !co_await asking;
            if (!self) co_return;
        }
        if (taken) {
            fail(T(QStringLiteral("public_website_slug_taken")));
        } else {
            // Has to precede site.toJson() below, because the settings it returns are the ones
            // written.
            if (site.actif) {
                QCoro::Task<SiteWebBoutique> logo = StorefrontLogoService::ensurePublicLogo(src_.files, s.clock, shop_, site);
                site = co_await logo;
                if (!self) co_return;
            }
            // Written beside the storefront settings: the payment switch is repeated here under
            // its own key, on or off, so it follows the switch both ways.
            docdb::Map extra{{QStringLiteral("djomy_vitrine_actif"), site.djomyActif}};
            // Delivery switched on starts the tracking of deliveries; switching it off never stops it.
            if (site.livraisonActif) extra.insert(QStringLiteral("suivre_livraison"), true);
            QCoro::Task<ShopSettingsService::SiteWebOutcome> writing = src_.settings.saveSiteWeb(shop_, site.toJson(), fresh.toJson(), extra);
            const ShopSettingsService::SiteWebOutcome out = co_await writing;
            if (!self) co_return;
            if (!out.outcome.ok) {
                fail(out.outcome.errorText.isEmpty() ? T(out.outcome.errorKey) : out.outcome.errorText);
            } else {
                const SiteWebBoutique saved = SiteWebBoutique::fromJson(out.siteWeb, shop_.typeActivite, false);
                // Replaced before the lines that follow, which take the shop's id, entreprise and
                // name from shop_.
                if (out.outcome.shop) shop_ = *out.outcome.shop;
                if (saved.actif && s.guard.isOnline()) republish_.products(shop_.id, entrepriseId());
                if (onSaved_) onSaved_();
                // Takes what the service reports as stored, not what was sent, and clears the
                // removal marks so that the next save starts from a clean selection.
                applySiteWeb(saved);
                emit toast(true, T(QStringLiteral("shop_updated_success")), T(QStringLiteral("operation_successful")));
            }
        }
    } catch (const std::exception& e) {
        if (!self) co_return;
        fail(QString::fromUtf8(e.what()));
    }
    // Reached after a taken slug, a refused write, a caught exception and a success alike, so the
    // page can be saved again.
    setSaving(false);
}
