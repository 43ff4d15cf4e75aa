/*
 * Drives the editing of an enterprise's public site settings. The constructor copies the record
 * into a form keyed by field name, views change that form, uploads put their resulting address in
 * it, and save() writes it back. For that, save() checks the slug, reads the stored settings
 * afresh, lays the form over them, merges, updates the enterprise and only then replaces current_.
 * The slug and image addresses also live in members beside the form and are changed together with
 * it. Both coroutines keep a busy flag and test a QPointer after each await, since the page can be
 * destroyed while they wait.
 */
#include "storefront/site_web_entreprise_settings_page_state.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/picture_preparation.h"
#include "foundation/write_guard_service.h"
#include "session/session_services.h"
#include "session/session_user_source.h"
#include "session/site_web_boutique_keys.h"
#include "session/site_web_persist.h"
#include "storefront/storefront_enterprise_public_sync.h"
#include "storefront/storefront_enterprise_service.h"

#include <QPointer>

using EForm = SiteWebSettingsForm;
using EImg = SiteWebEntrepriseSettingsPageState::Image;

namespace {
// An absent setting is shown as empty text; for the fields save() reads through its trimmed
// helper, blank text becomes none again.
QString siteWebEntrepriseText(const std::optional<QString>& t) { return t.value_or(QString()); }
}  // namespace

// entreprise_ is declared before current_ in the header, so current_ is copied from the record
// already moved in. Swapping the two declarations would read entreprise_ before it is built.
SiteWebEntrepriseSettingsPageState::SiteWebEntrepriseSettingsPageState(Sources sources, Entreprise entreprise,
                                                                       std::function<void()> onSaved,
                                                                       std::function<void(const Entreprise&)> syncAtOpen,
                                                                       QObject* parent)
    : QObject(parent), src_(sources), entreprise_(std::move(entreprise)), onSaved_(std::move(onSaved)), current_(entreprise_.siteWeb) {
    const SiteWebEntreprise& s = current_;
    slug_ = s.slugParDefaut(entreprise_.nom);
    // The enterprise's logo stands in only when the site has none of its own. As the result goes
    // into the form, a later save() stores that borrowed logo as the site's.
    logoUrl_ = s.logo ? *s.logo : entreprise_.logo.value_or(QString());
    heroUrl_ = siteWebEntrepriseText(s.heroImage);
    // save() looks these names up by the same literals. A name left out here would be read there
    // as blank or none for a text, as true for a footer switch and as false for site_web_actif.
    form_.add(QStringLiteral("site_web_actif"), s.actif);
    form_.add(QStringLiteral("site_web_slug"), slug_);
    form_.add(QStringLiteral("site_web_titre"), s.titre.value_or(entreprise_.nom));
    form_.add(QStringLiteral("site_web_description"), siteWebEntrepriseText(s.description));
    form_.add(QStringLiteral("site_web_couleur"), s.couleurPrincipale);
    form_.add(QStringLiteral("site_web_telephone"), s.telephone ? *s.telephone : entreprise_.telephone.value_or(QString()));
    form_.add(fieldOf(EImg::logo), logoUrl_);
    form_.add(fieldOf(EImg::hero), heroUrl_);
    form_.add(QStringLiteral("site_web_hero_titre"), siteWebEntrepriseText(s.heroTitre));
    form_.add(QStringLiteral("site_web_hero_sous_titre"), siteWebEntrepriseText(s.heroSousTitre));
    form_.add(QStringLiteral("site_web_afficher_footer"), s.afficherFooter);
    form_.add(QStringLiteral("site_web_footer_afficher_nom"), s.footerAfficherNom);
    form_.add(QStringLiteral("site_web_footer_afficher_contact"), s.footerAfficherContact);
    form_.add(QStringLiteral("site_web_footer_texte"), siteWebEntrepriseText(s.footerTexte));
    form_.add(QStringLiteral("site_web_mentions_legales"), siteWebEntrepriseText(s.mentionsLegales));
    form_.add(QStringLiteral("site_web_cgv"), siteWebEntrepriseText(s.cgv));
    form_.add(QStringLiteral("site_web_politique_confidentialite"), siteWebEntrepriseText(s.politiqueConfidentialite));
    form_.add(QStringLiteral("site_web_politique_retours"), siteWebEntrepriseText(s.politiqueRetours));
    if (s.actif) {
        // An empty std::function tests false. The default sync runs in the background: the
        // constructor does not wait for it, and a failure goes to logBackgroundFailure instead of
        // a toast.
        if (syncAtOpen) {
            syncAtOpen(entreprise_);
        } else {
            runInBackground(StorefrontEnterprisePublicSync::syncEntreprise(src_.session.db, src_.session.guard, entreprise_),
                            logBackgroundFailure(QStringLiteral("enterprise storefront sync")));
        }
    }
}

// The uploads and removals find their form field through here, while save() spells both names out,
// so a rename has to touch both places.
QString SiteWebEntrepriseSettingsPageState::fieldOf(Image image) {
    return image == EImg::logo ? QStringLiteral("site_web_logo") : QStringLiteral("site_web_hero_image");
}

// Built from slug_, so it follows the text being typed and can differ from the address last saved.
QString SiteWebEntrepriseSettingsPageState::publicUrl() const { return src_.service.publicEnterpriseUrl(slug_); }

bool SiteWebEntrepriseSettingsPageState::mayManage() const { return src_.user.can(UserAction::gererSiteVitrine); }

// The form keeps the text as typed, while slug_ holds it trimmed and in lower case: " ma-boutique
// " gives "ma-boutique". Adding a trailing space thus changes the form but emits no slugChanged.
void SiteWebEntrepriseSettingsPageState::setSlugText(const QString& text) {
    form_.set(QStringLiteral("site_web_slug"), text);
    const QString slug = text.trimmed().toLower();
    if (slug == slug_) return;
    slug_ = slug;
    emit slugChanged(slug_);
}

// The form is left alone, so unsaved edits survive; the next save() passes these settings to its
// fetch through current_.
void SiteWebEntrepriseSettingsPageState::setDomainSettings(const SiteWebEntreprise& site) {
    current_ = site;
    emit currentChanged();
}

void SiteWebEntrepriseSettingsPageState::fail(const QString& text) { emit toast(false, text, T(QStringLiteral("error"))); }

void SiteWebEntrepriseSettingsPageState::setSaving(bool saving) {
    if (saving_ == saving) return;
    saving_ = saving;
    emit savingChanged(saving);
}

QCoro::Task<void> SiteWebEntrepriseSettingsPageState::uploadImage(Image image, StorefrontLogoService::ImageFile file) {
    bool& flag = image == EImg::logo ? logoUploading_ : heroUploading_;
    if (flag) co_return;
    if (!mayManage()) {
        fail(T(QStringLiteral("access_denied")));
        co_return;
    }
    QPointer<SiteWebEntrepriseSettingsPageState> self(this);
    // Set before the await, so a second upload of the same image returns at once while the other
    // image can still be uploaded.
    flag = true;
    emit uploadingChanged(image, true);
    // When no narrowed version comes back, the original bytes are sent.
    if (const auto narrowed = PicturePreparation::widthBounded(file.bytes, 1920, 85)) file.bytes = *narrowed;
    try {
        QCoro::Task<QString> upload = StorefrontLogoService::uploadSiteWebImage(
            src_.files, src_.session.clock, image == EImg::logo ? QStringLiteral("logo") : QStringLiteral("hero"), std::move(file),
            QStringLiteral("site_web_entreprise/") + entreprise_.id);
        const QString url = co_await upload;
        if (!self) co_return;
        (image == EImg::logo ? logoUrl_ : heroUrl_) = url;
        // The address is only held in memory here; the enterprise record takes it when save()
        // runs.
        form_.set(fieldOf(image), url);
        emit imageChanged(image, url);
        emit toast(true, T(image == EImg::logo ? QStringLiteral("public_website_logo_uploaded") : QStringLiteral("public_website_hero_uploaded")),
                   T(QStringLiteral("operation_successful")));
    } catch (const std::exception& e) {
        // With the page destroyed its members are gone too, so not even the flag may be reset.
        if (!self) co_return;
        const auto* d = dynamic_cast<const dorvik::Error*>(&e);
        fail(d && !d->translationKey().isEmpty() ? T(d->translationKey()) : QString::fromUtf8(e.what()));
    }
    (image == EImg::logo ? logoUploading_ : heroUploading_) = false;
    // Success and a caught failure both arrive here, so the image can be uploaded again after
    // either.
    emit uploadingChanged(image, false);
}

void SiteWebEntrepriseSettingsPageState::removeImage(Image image) {
    // Refused during an upload, which would otherwise put its address back on finishing.
    if (uploading(image)) return;
    (image == EImg::logo ? logoUrl_ : heroUrl_).clear();
    form_.set(fieldOf(image), QString());
    emit imageChanged(image, QString());
}

QCoro::Task<void> SiteWebEntrepriseSettingsPageState::save() {
    if (saving_) co_return;
    if (!mayManage()) {
        fail(T(QStringLiteral("access_denied")));
        co_return;
    }
    const QString slugKey = QStringLiteral("site_web_slug");
    const QString slugError = EForm::slugError(form_.text(slugKey), trKey("public_enterprise_website_slug_required"));
    // Set even when the slug is valid, because the empty key clears an error left by an earlier
    // attempt.
    form_.setError(slugKey, slugError);
    if (!slugError.isEmpty()) co_return;
    // A copy taken before the first await: edits made while the save runs stay in the form but do
    // not enter this write.
    const QVariantMap v = form_.values();
    const QString slug = v.value(slugKey).toString().trimmed().toLower();
    const bool active = EForm::pickBool(v, QStringLiteral("site_web_actif"), false);
    QPointer<SiteWebEntrepriseSettingsPageState> self(this);
    setSaving(true);
    const SessionServices& s = src_.session;
    try {
        bool taken = false;
        // Availability is asked only for an active site with a connection; an inactive or offline
        // save goes on with taken still false.
        if (active && s.guard.isOnline()) {
            QCoro::Task<bool> asking = src_.service.isSlugAvailable(slug, entreprise_.id);
            taken = !co_await asking;
            if (!self) co_return;
        }
        if (taken) {
            fail(T(QStringLiteral("public_enterprise_website_slug_taken")));
        } else {
            QCoro::Task<docdb::Map> reading = SiteWebPersist::fetchEntrepriseRaw(s.db, s.guard, entreprise_.id, current_.toJson());
            const docdb::Map raw = co_await reading;
            if (!self) co_return;
            const SiteWebEntreprise stored = SiteWebEntreprise::fromJson(raw);
            const auto trimmed = [&](const char* name) { return EForm::emptyToNull(v.value(QString::fromUtf8(name))); };
            // A switch missing from the form counts as true; one that is present must hold the
            // boolean true.
            const auto sw = [&](const char* name) {
                const QString n = QString::fromUtf8(name);
                return !v.contains(n) || EForm::pickBool(v, n, true);
            };
            SiteWebEntreprise site = stored;
            site.actif = active;
            site.slug = slug;
            // Title and description are stored as typed, even when blank, unlike the texts below
            // that go through emptyToNull.
            site.titre = v.value(QStringLiteral("site_web_titre")).toString();
            site.description = v.value(QStringLiteral("site_web_description")).toString();
            const QString couleur = v.value(QStringLiteral("site_web_couleur")).toString();
            site.couleurPrincipale = couleur.isEmpty() ? SiteWebBoutiqueKeys::couleurParDefaut : couleur;
            site.telephone = trimmed("site_web_telephone");
            site.logo = trimmed("site_web_logo");
            site.heroImage = trimmed("site_web_hero_image");
            site.heroTitre = trimmed("site_web_hero_titre");
            site.heroSousTitre = trimmed("site_web_hero_sous_titre");
            site.footerTexte = trimmed("site_web_footer_texte");
            site.mentionsLegales = trimmed("site_web_mentions_legales");
            site.cgv = trimmed("site_web_cgv");
            site.politiqueConfidentialite = trimmed("site_web_politique_confidentialite");
            site.politiqueRetours = trimmed("site_web_politique_retours");
            site.afficherFooter = sw("site_web_afficher_footer");
            site.footerAfficherNom = sw("site_web_footer_afficher_nom");
            site.footerAfficherContact = sw("site_web_footer_afficher_contact");
            // The domain keys stay those of the fresh read: site started from it.
            QCoro::Task<docdb::Map> merging = SiteWebPersist::mergeEntreprisePatch(s.db, s.guard, entreprise_.id, raw, site.toJson());
            const docdb::Map merged = co_await merging;
            if (!self) co_return;
            // Only the site_web key is sent, and entreprise_ stays the record the page was opened
            // with.
            QCoro::Task<void> update = StorefrontEnterprisePublicSync::updateEntreprise(
                s, entreprise_, docdb::Map{{QStringLiteral("site_web"), merged}});
            co_await update;
            if (!self) co_return;
            // The callback runs while current_ still holds the earlier settings.
            if (onSaved_) onSaved_();
            current_ = SiteWebEntreprise::fromJson(merged);
            emit currentChanged();
            emit toast(true, T(QStringLiteral("shop_updated_success")), T(QStringLiteral("operation_successful")));
        }
    } catch (const std::exception& e) {
        if (!self) co_return;
        fail(QString::fromUtf8(e.what()));
    }
    // A taken slug, a finished write and a caught exception all end here; the returns after
    // setSaving(true) are for a destroyed page.
    setSaving(false);
}
