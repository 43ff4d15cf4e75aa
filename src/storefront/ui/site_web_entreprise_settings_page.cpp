/*
 * Builds the enterprise's storefront settings page and wires it to its state. Edits travel from
 * the fields into one FormState, whose raw changes are copied into the state's own form under the
 * same names. The state answers with signals that update the shell's address, published mark and
 * save button, the image fields and the toasts. The constructor makes the state and the form
 * first, since the field builders read starting values from one and register in the other. Image
 * picks run as background coroutines and may end after the page has gone.
 */
#include "storefront/ui/site_web_entreprise_settings_page.h"

#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/offline_safe.h"
#include "storefront/storefront_legal_templates.h"
#include "storefront/ui/site_web_domain_section_slot.h"
#include "storefront/ui/site_web_image_field.h"
#include "storefront/ui/site_web_legal_settings_fields.h"
#include "storefront/ui/site_web_settings_section.h"
#include "storefront/ui/site_web_settings_shell.h"
#include "ui/form_state.h"
#include "ui/make_form.h"

#include <QPointer>
#include <QVBoxLayout>

using EntImg = SiteWebEntrepriseSettingsPageState::Image;
using EntSid = SiteWebSettingsSectionId;

// The sources hold references to the picker, the toasts and the deployment settings, so those must
// outlive the page. They are moved into src_ first, and the body reads src_ because the parameter
// is empty-handed by then.
SiteWebEntrepriseSettingsPage::SiteWebEntrepriseSettingsPage(Sources sources, Entreprise entreprise, std::function<void()> onSaved,
                                                             std::optional<SiteWebSettingsSectionId> initialSection, QWidget* parent)
    : QWidget(parent), src_(std::move(sources)) {
    setObjectName(QStringLiteral("SiteWebEntrepriseSettingsPage"));
    state_ = std::make_unique<SiteWebEntrepriseSettingsPageState>(src_.state, std::move(entreprise), std::move(onSaved));
    form_ = new FormState(this);
    // Mirrors each raw change into the state, whose form is what the field builders read. The
    // value is asked from the form again, as the signal's own value is left unnamed.
    connect(form_, &FormState::rawChanged, this, [this](const QString& name, const QVariant&) {
        const QVariant v = form_->valueOf(name);
        // Switches keep their bool; anything else is stored as text, so a number 12 becomes "12"
        // and an unset value becomes an empty string.
        state_->form().set(name, v.typeId() == QMetaType::Bool ? v : QVariant(v.toString()));
        // The slug has a setter of its own besides its form entry; the address in the shell
        // follows the state's slugChanged signal, connected at the end of the constructor.
        if (name == QStringLiteral("site_web_slug")) state_->setSlugText(v.toString());
    });
    connect(state_.get(), &SiteWebEntrepriseSettingsPageState::toast, this, [this](bool ok, const QString& message, const QString& title) {
        if (ok) MakeForm::successMessage(src_.toasts, message, title);
        else MakeForm::errorMessage(src_.toasts, message, title);
    });

    auto* publication = new SiteWebSettingsSection(QString(), QString());
    publication->body()->addWidget(toggle("site_web_actif", "enable_public_enterprise_website"));
    MakeForm::TextFieldOptions slug;
    // The starting text is the state's generated slug, not the form entry that text() would read,
    // which is why this field is built by hand.
    slug.initialValue = state_->generatedSlug();
    slug.look = FieldBox::Look::Module;
    // slugError() answers with a translation key, empty when the slug is accepted. The key is
    // translated here, and an empty string is passed on as "no error".
    slug.validator = [](const QString& t) {
        const QString key = SiteWebSettingsForm::slugError(t, trKey("public_enterprise_website_slug_required"));
        return key.isEmpty() ? QString() : T(key);
    };
    publication->body()->addWidget(MakeForm::textField(*form_, T("public_enterprise_website_slug"), QStringLiteral("site_web_slug"), slug));

    auto* identity = new SiteWebSettingsSection(QString(), QString());
    identity->body()->addWidget(text("site_web_titre", "public_enterprise_website_title"));
    identity->body()->addWidget(text("site_web_description", "public_enterprise_website_description", 3));
    identity->body()->addWidget(text("site_web_couleur", "public_website_color"));
    identity->body()->addWidget(text("site_web_telephone", "public_website_phone"));

    auto* logo = new SiteWebSettingsSection(QString(), QString());
    // Without a ratio the logo preview is a 72 by 72 square. The hero below passes 7:3, which
    // gives a preview up to 240 wide and at least int(240 / (7/3)) = 102 high.
    logo->body()->addWidget(image(EntImg::logo, "public_website_logo_upload", "public_website_logo_uploading", std::nullopt));
    auto* hero = new SiteWebSettingsSection(QString(), QString());
    hero->body()->addWidget(image(EntImg::hero, "public_website_hero_upload", "public_website_hero_uploading", 7.0 / 3.0));
    hero->body()->addWidget(text("site_web_hero_titre", "public_website_hero_title"));
    hero->body()->addWidget(text("site_web_hero_sous_titre", "public_website_hero_subtitle"));
    auto* footer = new SiteWebSettingsSection(QString(), QString());
    footer->body()->addWidget(toggle("site_web_afficher_footer", "public_website_show_footer"));
    footer->body()->addWidget(toggle("site_web_footer_afficher_nom", "public_website_footer_show_name"));
    footer->body()->addWidget(toggle("site_web_footer_afficher_contact", "public_website_footer_show_contact"));
    footer->body()->addWidget(text("site_web_footer_texte", "public_website_footer_text", 4));
    footer->addNote(T("public_website_footer_text_hint"));

    SiteWebSettingsShell::Inputs in;
    in.title = T("public_enterprise_website_settings");
    in.subtitle = state_->entreprise().nom;
    in.sections = SiteWebSettingsSections::entrepriseSections();
    // Pairs each section id with its widget. The domain entry comes from the injected factory when
    // there is one, otherwise from a slot with a hint. The factory gets the slug as a function, so
    // the section reads the slug of the moment it asks and not the one at construction, and it
    // returns changed domain settings to the state through the last callback. Both lambdas capture
    // the page, so they must not be called after it is gone.
    in.sectionViews = {{EntSid::publication, publication},
                       {EntSid::identity, identity},
                       {EntSid::logo, logo},
                       {EntSid::hero, hero},
                       {EntSid::footer, footer},
                       {EntSid::legalMentions, legal("site_web_mentions_legales", "public_website_legal_mentions")},
                       {EntSid::legalCgv, legal("site_web_cgv", "public_website_legal_cgv")},
                       {EntSid::legalPrivacy, legal("site_web_politique_confidentialite", "public_website_legal_privacy")},
                       {EntSid::legalReturns, legal("site_web_politique_retours", "public_website_legal_returns")},
                       {EntSid::domain, src_.domainSection ? src_.domainSection(
                                                           state_->currentSiteWeb(), [this] { return state_->generatedSlug(); },
                                                           [this](const SiteWebEntreprise& site) { state_->setDomainSettings(site); })
                                                     : siteWebDomainSectionSlot(trKey("public_enterprise_website_domain_hint"))}};
    // Without the right to manage, onSave stays empty. With it, the save coroutine runs in the
    // background and nothing here waits for it; its progress returns through savingChanged.
    if (state_->mayManage()) in.onSave = [this] { runInBackground(state_->save()); };
    in.introText = T("public_enterprise_website_settings_hint");
    in.domainSubtitleKey = trKey("public_enterprise_website_domain_hint");
    // Address and published mark are snapshots for the first display; the connections below keep
    // them current.
    in.publicUrl = state_->publicUrl();
    in.isPublished = state_->isPublished();
    in.headerIcon = QStringLiteral("apartment");
    in.isEnterprise = true;
    in.initialSection = initialSection;
    in.onBack = src_.onBack;
    shell_ = new SiteWebSettingsShell(std::move(in), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(shell_);
    // The shell is the context object of these three connections, so they end with it. The address
    // and the published mark are read from the state again instead of being taken from the signal.
    connect(state_.get(), &SiteWebEntrepriseSettingsPageState::slugChanged, shell_, [this] { shell_->setPublicUrl(state_->publicUrl()); });
    connect(state_.get(), &SiteWebEntrepriseSettingsPageState::currentChanged, shell_, [this] { shell_->setPublished(state_->isPublished()); });
    // The end of a save does not by itself enable the button: the right to manage is tested again,
    // so saving == false without that right still leaves it disabled.
    connect(state_.get(), &SiteWebEntrepriseSettingsPageState::savingChanged, shell_,
            [this](bool saving) { shell_->setSaveEnabled(!saving && state_->mayManage()); });
}

// state_ is a member, so it is destroyed before the QWidget base deletes the child widgets.
// Nothing run from a child's destructor may call back into the state.
SiteWebEntrepriseSettingsPage::~SiteWebEntrepriseSettingsPage() = default;

// The name serves twice: as the key of the starting value in the state's form and as the field's
// name in FormState. They must be the same, because the rawChanged handler writes the edit back
// under the field's name.
QWidget* SiteWebEntrepriseSettingsPage::text(const char* name, const char* label, int lines) {
    MakeForm::TextFieldOptions o;
    o.initialValue = state_->form().text(QString::fromUtf8(name));
    o.maxLine = lines;
    o.look = FieldBox::Look::Module;
    return MakeForm::textField(*form_, T(label), QString::fromUtf8(name), o);
}

// Uses the name in both forms as text() does. An invalid stored value converts to false, so such a
// switch starts off.
QWidget* SiteWebEntrepriseSettingsPage::toggle(const char* name, const char* label) {
    MakeForm::SwitchOptions o;
    o.initialValue = state_->form().value(QString::fromUtf8(name)).toBool();
    return MakeForm::switchButton(*form_, T(label), QString::fromUtf8(name), o);
}

// Builds one picture field bound to one of the state's images. The field just reports clicks;
// upload and removal go to the state, whose signals then update the field.
QWidget* SiteWebEntrepriseSettingsPage::image(EntImg which, const char* upload, const char* uploading, std::optional<double> ratio) {
    const auto pick = [this, which] {
        // The page and the image id are passed as parameters, which are copied into the
        // coroutine's frame. Captures would live in the temporary lambda, which is destroyed at
        // the end of this statement while the coroutine may still be suspended.
        runInBackground([](QPointer<SiteWebEntrepriseSettingsPage> page, EntImg img) -> QCoro::Task<void> {
            if (!page) co_return;
            QCoro::Task<std::optional<QByteArray>> picking = FilePicks::pictureBytes(page->src_.picker, QStringLiteral("public_website_logo_upload"));
            const std::optional<QByteArray> bytes = co_await picking;
            // The page may have been closed while the picker was open, and no bytes means nothing
            // was picked; both end the task before the state is touched.
            if (!page || !bytes) co_return;
            // Only the bytes are known here, so the other parts of the file are left empty.
            // Nothing after the upload uses the page, so no further check follows it.
            QCoro::Task<void> up = page->state_->uploadImage(img, StorefrontLogoService::ImageFile{QString(), QString(), std::nullopt, *bytes});
            co_await up;
        }(QPointer<SiteWebEntrepriseSettingsPage>(this), which));
    };
    auto* field = new SiteWebImageField(T(upload), T(uploading), ratio, pick, [this, which] { state_->removeImage(which); }, src_.images);
    // The current address and right are set by hand, as the signals connected below report later
    // changes only.
    field->setUrl(state_->imageUrl(which));
    field->setEditable(state_->mayManage());
    // The state sends one signal for all its images, so each field filters by its own id: a change
    // of the logo is ignored by the hero's field.
    connect(state_.get(), &SiteWebEntrepriseSettingsPageState::imageChanged, field, [field, which](EntImg i, const QString& url) {
        if (i == which) field->setUrl(url);
    });
    connect(state_.get(), &SiteWebEntrepriseSettingsPageState::uploadingChanged, field, [field, which](EntImg i, bool on) {
        if (i == which) field->setUploading(on);
    });
    return field;
}

// The templates are chosen for the language in force when the page is built; a later change of
// language does not reach a field already made.
QWidget* SiteWebEntrepriseSettingsPage::legal(const char* name, const char* label) {
    return new SiteWebLegalSettingsFields(QString::fromUtf8(name), T(label), state_->form().text(QString::fromUtf8(name)), *form_,
                                          StorefrontLegalTemplates::forLocale(AppTranslations::locale(), src_.deployment));
}
