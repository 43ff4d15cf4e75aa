/*
 * Shows a loading label until the state reports that loading has ended, then builds a widget form
 * and a shell with one view per section. Edits in form fields go from the widget form to the
 * state's form, while images, accent, theme, font and kinds of offer call the state directly. The
 * state's signals travel back to refresh the shell, the pickers and the image fields. The section
 * builders read the loaded state and register widgets in form_, so they must run from build, after
 * both are ready.
 */
#include "storefront/ui/site_web_settings_page.h"

#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/offline_safe.h"
#include "shop_admin/shop_settings_service.h"
#include "shop_admin/ui/site_web_offre_produits_picker.h"
#include "storefront/storefront_banner_size_guide.h"
#include "storefront/storefront_legal_templates.h"
#include "storefront/ui/boutique_livreurs_section.h"
#include "storefront/ui/site_web_color_field.h"
#include "storefront/ui/site_web_domain_section_slot.h"
#include "storefront/ui/site_web_image_field.h"
#include "storefront/ui/site_web_legal_settings_fields.h"
#include "storefront/ui/site_web_settings_section.h"
#include "storefront/ui/site_web_settings_shell.h"
#include "storefront/ui/storefront_theme_picker.h"
#include "ui/form_state.h"
#include "ui/make_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

using PImg = SiteWebSettingsPageState::Image;
using PSid = SiteWebSettingsSectionId;

SiteWebSettingsPage::SiteWebSettingsPage(Sources sources, Boutique shop, std::function<void()> onSaved,
                                         std::optional<SiteWebSettingsSectionId> initialSection, QWidget* parent)
    : QWidget(parent), src_(std::move(sources)), initial_(initialSection) {
    setObjectName(QStringLiteral("SiteWebSettingsPage"));
    // The shop is moved into the state here, so later code must read it through state_->shop() and
    // not from the parameter.
    state_ = std::make_unique<SiteWebSettingsPageState>(
        SiteWebSettingsPageState::Sources{src_.settings, src_.files, src_.publicHost}, std::move(shop), std::move(onSaved));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    loading_ = new QLabel(T("loading"), this);
    loading_->setAlignment(Qt::AlignCenter);
    outer->addWidget(loading_, 1);
    connect(state_.get(), &SiteWebSettingsPageState::toast, this, [this](bool ok, const QString& message, const QString& title) {
        if (ok) MakeForm::successMessage(src_.toasts, message, title);
        else MakeForm::errorMessage(src_.toasts, message, title);
    });
    // Connected before start() below, so that even a load ending at once would still reach build.
    connect(state_.get(), &SiteWebSettingsPageState::loadingChanged, this, [this](bool loading) {
        if (!loading) build();
    });
    state_->start();
}

SiteWebSettingsPage::~SiteWebSettingsPage() = default;

// Turns the loaded state into widgets. It runs its body once: a later end of loading finds shell_
// set and returns, so fields being edited are not replaced.
void SiteWebSettingsPage::build() {
    if (shell_) return;
    // Must come before the section builders, which dereference form_ to register their fields.
    form_ = new FormState(this);
    // The views write the form's widgets; the state's form follows every change.
    connect(form_, &FormState::rawChanged, this, [this](const QString& name, const QVariant&) {
        // Booleans keep their type because the switches are read back as booleans; other values
        // become text, so a numeric 120 would be stored as "120".
        const QVariant v = form_->valueOf(name);
        state_->form().set(name, v.typeId() == QMetaType::Bool ? v : QVariant(v.toString()));
        // The slug has a second path: besides its form entry, the state receives the text through
        // setSlugText, and slugChanged then lets the shell refresh the public address.
        if (name == QStringLiteral("site_web_slug")) state_->setSlugText(v.toString());
    });
    SiteWebSettingsShell::Inputs in;
    in.title = T("public_website_settings");
    in.subtitle = state_->shop().nom;
    in.sections = SiteWebSettingsSections::shopSections();
    // Each view is built here at once, not when its section is first opened, so every field is
    // registered in form_ before the shell exists.
    in.sectionViews = {{PSid::publication, publication()}, {PSid::identity, identity()},   {PSid::appearance, appearance()},
                       {PSid::logo, logo()},               {PSid::hero, hero()},           {PSid::banners, banners()},
                       {PSid::footer, footer()},
                       {PSid::legalMentions, legal("site_web_mentions_legales", "public_website_legal_mentions")},
                       {PSid::legalCgv, legal("site_web_cgv", "public_website_legal_cgv")},
                       {PSid::legalPrivacy, legal("site_web_politique_confidentialite", "public_website_legal_privacy")},
                       {PSid::legalReturns, legal("site_web_politique_retours", "public_website_legal_returns")},
                       {PSid::orders, orders()},
                       {PSid::livreurs, BoutiqueLivreursSection::overSettings(src_.till, state_->shop(), src_.toasts, src_.settings)},
                       {PSid::smsTemplates, smsTemplates()},
                       {PSid::domain, domainSection()}};
    // Without the right to manage, onSave stays empty and the shell receives no save action. The
    // save is a coroutine, so it is started in the background and the click handler returns at
    // once.
    if (state_->mayManage()) in.onSave = [this] { runInBackground(state_->save()); };
    in.introText = T("public_website_settings_hint");
    // Address and published flag are only starting values; the connections at the end of this
    // method keep them current.
    in.publicUrl = state_->publicUrl();
    in.isPublished = state_->currentSiteWeb().actif;
    in.headerIcon = QStringLiteral("storefront");
    in.initialSection = initial_;
    in.onBack = src_.onBack;
    shell_ = new SiteWebSettingsShell(std::move(in), this);
    // The shell takes the label's place in the layout first; the label is then deleted later, from
    // the event loop, and its pointer cleared so that nothing reaches it afterwards.
    layout()->replaceWidget(loading_, shell_);
    loading_->deleteLater();
    loading_ = nullptr;
    // The shell is the context object of these connections, so they end with it and cannot call
    // into a deleted shell.
    connect(state_.get(), &SiteWebSettingsPageState::slugChanged, shell_, [this] { shell_->setPublicUrl(state_->publicUrl()); });
    connect(state_.get(), &SiteWebSettingsPageState::currentChanged, shell_,
            [this] { shell_->setPublished(state_->currentSiteWeb().actif); });
    // The end of a save does not enable the button by itself: with saving false and no right to
    // manage, the result is still false.
    connect(state_.get(), &SiteWebSettingsPageState::savingChanged, shell_,
            [this](bool saving) { shell_->setSaveEnabled(!saving && state_->mayManage()); });
}

// Uses the section builder given in the sources, or a slot with a note when there is none. The
// builder gets the current site as a value to start from, but the slug as a function, so it can
// ask for the latest one when needed; changed domain settings come back through setDomainSettings.
QWidget* SiteWebSettingsPage::domainSection() {
    if (!src_.domainSection) return siteWebDomainSectionSlot(trKey("public_website_domain_section_note"));
    return src_.domainSection(
        state_->currentSiteWeb(), [this] { return state_->generatedSlug(); },
        [this](const SiteWebBoutique& site) { state_->setDomainSettings(site); });
}

// The name serves twice: it finds the starting text in the state's form and registers the widget
// in form_. The two must match, as the rawChanged handler writes edits back under that same name.
QWidget* SiteWebSettingsPage::text(const char* name, const char* label, int lines) {
    MakeForm::TextFieldOptions o;
    o.initialValue = state_->form().text(QString::fromUtf8(name));
    o.maxLine = lines;
    o.look = FieldBox::Look::Module;
    return MakeForm::textField(*form_, T(label), QString::fromUtf8(name), o);
}

// Starts from the state's form like text(), with the value read as a boolean; later edits reach
// the state as booleans through the handler in build.
QWidget* SiteWebSettingsPage::toggle(const char* name, const char* label) {
    MakeForm::SwitchOptions o;
    o.initialValue = state_->form().value(QString::fromUtf8(name)).toBool();
    return MakeForm::switchButton(*form_, T(label), QString::fromUtf8(name), o);
}

QWidget* SiteWebSettingsPage::publication() {
    auto* s = new SiteWebSettingsSection(QString(), QString());
    auto* picker = new SiteWebOffreProduitsPicker(state_->selectedOffreTypes(), false, s);
    // The kinds of offer are not a form field: the picker reports the whole list to the state,
    // whose offreTypesChanged then drives the rows of the orders section.
    connect(picker, &SiteWebOffreProduitsPicker::changed, this, [this](const QStringList& kinds) { state_->setOffreTypes(kinds); });
    s->body()->addWidget(picker);
    s->body()->addWidget(toggle("site_web_actif", "enable_public_website"));
    MakeForm::TextFieldOptions o;
    // The field opens with the state's generated slug, not with the form entry that text() would
    // read.
    o.initialValue = state_->generatedSlug();
    o.look = FieldBox::Look::Module;
    // The check yields a translation key, which is empty for a valid slug. An empty result must
    // stay empty, since that is how the field learns there is no error; other keys are translated
    // when the check runs.
    o.validator = [](const QString& t) {
        const QString key = SiteWebSettingsForm::slugError(t, trKey("public_website_slug_required"));
        return key.isEmpty() ? QString() : T(key);
    };
    s->body()->addWidget(MakeForm::textField(*form_, T("public_website_slug"), QStringLiteral("site_web_slug"), o));
    return s;
}

QWidget* SiteWebSettingsPage::identity() {
    auto* s = new SiteWebSettingsSection(QString(), QString());
    s->body()->addWidget(text("site_web_titre", "public_website_title"));
    s->body()->addWidget(text("site_web_description", "public_website_description", 3));
    s->body()->addWidget(text("site_web_telephone", "public_website_phone"));
    s->addNote(T("public_website_phone_hint"));
    return s;
}

// Accent, theme and font each call their own setter on the state rather than passing through
// form_. The theme cards listen to both themeChanged and accentChanged, so an accent chosen in the
// colour field above also shows on them.
QWidget* SiteWebSettingsPage::appearance() {
    auto* s = new SiteWebSettingsSection(QString(), QString());
    s->body()->addWidget(new SiteWebColorField(*form_, state_->selectedAccent(), [this](const QString& hex) { state_->setAccent(hex); }, s));
    auto* themes = new StorefrontThemePicker(state_->selectedThemeStyle(), state_->selectedAccent(), [this](const QString& id) {
        // Choosing a theme is a coroutine on the state, so the tap only starts it; the cards
        // change once themeChanged arrives.
        runInBackground(state_->selectTheme(id));
    }, s);
    themes->setEnabled(state_->mayManage());
    // The picker only hands the tap on: the page's choice, once taken, shows on the cards.
    connect(state_.get(), &SiteWebSettingsPageState::themeChanged, themes, [themes](const QString& id) { themes->state().setSelectedId(id); });
    connect(state_.get(), &SiteWebSettingsPageState::accentChanged, themes, [themes](const QString& hex) { themes->state().setAccentHex(hex); });
    s->body()->addWidget(themes);
    s->addHeading(T("public_website_font_title"));
    s->addNote(T("public_website_font_hint"));
    auto* font = new QComboBox(s);
    font->setObjectName(QStringLiteral("SiteWebFont"));
    font->setAccessibleName(T("public_website_font_label"));
    // The entries follow the order of fontIds, which the index lookup below relies on. An empty id
    // stands for the theme's own font; another id completes the key, so "abc" would look up
    // "public_website_font_abc".
    for (const QString& id : SiteWebSettingsPageState::fontIds())
        font->addItem(id.isEmpty() ? T("public_website_font_theme_default") : T(QStringLiteral("public_website_font_") + id), id);
    // A stored font that is not in the list gives index -1, which max turns into 0, the first
    // entry. This is set before the signal is connected, so showing the stored choice does not
    // count as a change.
    font->setCurrentIndex(std::max(0, int(SiteWebSettingsPageState::fontIds().indexOf(state_->selectedPolice()))));
    // The id kept as item data is passed on, because the visible text depends on the language.
    connect(font, &QComboBox::currentIndexChanged, this, [this, font](int) { state_->setPolice(font->currentData().toString()); });
    s->body()->addWidget(font);
    auto* bar = new QProgressBar(s);
    // Equal limits of 0 make Qt show a moving busy bar without a percentage; it is visible only
    // while the state is saving.
    bar->setRange(0, 0);
    bar->setMaximumHeight(3);
    bar->setTextVisible(false);
    bar->hide();
    connect(state_.get(), &SiteWebSettingsPageState::savingChanged, bar, &QWidget::setVisible);
    s->body()->addWidget(bar);
    return s;
}

// Binds one image field to one image of the state. Taps go out through pick and removeImage; the
// new address and the upload progress come back by signal. The field is also kept in images_ under
// its image.
QWidget* SiteWebSettingsPage::imageField(PImg image, const char* upload, const char* uploading, std::optional<double> ratio) {
    auto* field = new SiteWebImageField(T(upload), T(uploading), ratio, [this, image] { pick(image); },
                                        [this, image] { state_->removeImage(image); }, src_.images);
    field->setUrl(state_->imageUrl(image));
    field->setEditable(state_->mayManage());
    // The signal is shared by the images, so each field drops the ones that are not its own;
    // without the test a new logo would also appear in the banner fields.
    connect(state_.get(), &SiteWebSettingsPageState::imageChanged, field, [field, image](PImg i, const QString& url) {
        if (i == image) field->setUrl(url);
    });
    connect(state_.get(), &SiteWebSettingsPageState::uploadingChanged, field, [field, image](PImg i, bool on) {
        if (i == image) field->setUploading(on);
    });
    images_[image] = field;
    return field;
}

// Picks a picture and uploads it without blocking the page. The page may be destroyed while the
// file dialog is open, so the coroutine holds a QPointer and tests it again after waiting.
void SiteWebSettingsPage::pick(PImg image) {
    // The page and image are parameters, not captures: parameters are copied into the coroutine's
    // frame, whereas captures would be gone with the temporary lambda at the first suspension.
    runInBackground([](QPointer<SiteWebSettingsPage> page, PImg img) -> QCoro::Task<void> {
        if (!page) co_return;
        QCoro::Task<std::optional<QByteArray>> picking = FilePicks::pictureBytes(page->src_.picker, QStringLiteral("public_website_logo_upload"));
        const std::optional<QByteArray> bytes = co_await picking;
        // No bytes means that no picture was obtained, and the current image stays as it is.
        if (!page || !bytes) co_return;
        QCoro::Task<void> upload = page->state_->uploadImage(img, StorefrontLogoService::ImageFile{QString(), QString(), std::nullopt, *bytes});
        co_await upload;
    }(QPointer<SiteWebSettingsPage>(this), image));
}

QWidget* SiteWebSettingsPage::logo() {
    auto* s = new SiteWebSettingsSection(QString(), QString());
    s->addHeading(T("public_website_logo_size_title"));
    auto* row = new QHBoxLayout;
    MakeForm::TextFieldOptions o;
    o.number = true;
    o.look = FieldBox::Look::Module;
    o.initialValue = state_->form().text(QStringLiteral("site_web_logo_largeur"));
    row->addWidget(MakeForm::textField(*form_, T("public_website_logo_width"), QStringLiteral("site_web_logo_largeur"), o));
    // The options are reused for the height: only the starting value changes, while the number
    // mode and look carry over from the width.
    o.initialValue = state_->form().text(QStringLiteral("site_web_logo_hauteur"));
    row->addWidget(MakeForm::textField(*form_, T("public_website_logo_height"), QStringLiteral("site_web_logo_hauteur"), o));
    s->body()->addLayout(row);
    s->addNote(T("public_website_logo_size_hint"));
    s->body()->addWidget(toggle("site_web_afficher_nom_header", "public_website_show_name_header"));
    s->addNote(T("public_website_show_name_header_hint"));
    s->body()->addWidget(imageField(PImg::logo, "public_website_logo_upload", "public_website_logo_uploading", std::nullopt));
    return s;
}

QWidget* SiteWebSettingsPage::hero() {
    auto* s = new SiteWebSettingsSection(QString(), QString());
    // The recommended size and crop ratio depend on the theme style, read from the state as the
    // section is built.
    const StorefrontBannerSizeGuide guide = StorefrontBannerSizeGuide::forThemeStyle(state_->selectedThemeStyle());
    s->body()->addWidget(imageField(PImg::hero, "public_website_hero_upload", "public_website_hero_uploading", guide.heroRatio));
    // A theme that does not use the hero image gets an explanation in place of the size hint; the
    // image field and the texts remain editable.
    s->addNote(guide.heroUsed ? trParams("public_website_hero_size_hint", {{"size", guide.heroSizeLabel()}, {"ratio", guide.heroRatioLabel()}})
                              : T("public_website_hero_unused_hint"));
    s->body()->addWidget(text("site_web_hero_titre", "public_website_hero_title"));
    s->body()->addWidget(text("site_web_hero_sous_titre", "public_website_hero_subtitle", 2));
    return s;
}

QWidget* SiteWebSettingsPage::banners() {
    auto* s = new SiteWebSettingsSection(QString(), QString());
    const StorefrontBannerSizeGuide guide = StorefrontBannerSizeGuide::forThemeStyle(state_->selectedThemeStyle());
    s->addNote(T("public_website_banners_section_hint"));
    s->addNote(trParams("public_website_banner_size_hint", {{"size", guide.storySizeLabel()}, {"ratio", guide.storyRatioLabel()}}));
    s->body()->addWidget(text("site_web_promo_bandeau", "public_website_promo_bandeau"));
    s->body()->addWidget(text("site_web_cta_primaire", "public_website_cta_primaire"));
    s->body()->addWidget(text("site_web_cta_secondaire", "public_website_cta_secondaire"));
    s->body()->addWidget(text("site_web_section_produits", "public_website_section_produits"));
    // The two banners differ only in heading, image and name prefix, so one loop builds both. The
    // prefix completes each form name: "site_web_banner1_" and "titre" give
    // "site_web_banner1_titre".
    const struct {
        const char* heading;
        PImg image;
        const char* prefix;
    } both[] = {{"public_website_banner_1", PImg::banner1, "site_web_banner1_"}, {"public_website_banner_2", PImg::banner2, "site_web_banner2_"}};
    for (const auto& b : both) {
        s->addHeading(T(b.heading));
        s->body()->addWidget(imageField(b.image, "public_website_banner_upload", "public_website_hero_uploading", guide.storyRatio));
        const QByteArray p(b.prefix);
        // The joined name is a temporary that lives to the end of this statement, long enough
        // because text() turns it into a QString before returning.
        s->body()->addWidget(text((p + "titre").constData(), "public_website_banner_title"));
        s->body()->addWidget(text((p + "sous_titre").constData(), "public_website_banner_subtitle", 2));
        s->body()->addWidget(text((p + "cta").constData(), "public_website_banner_cta"));
        MakeForm::ComboOptions co;
        co.initialValue = state_->form().text(QString::fromUtf8(p + "action"));
        // The first string of each pair is the stored value and the second its translated label,
        // so the saved action does not depend on the language.
        s->body()->addWidget(MakeForm::comboBox(*form_, T("public_website_banner_action"),
                                                {{QStringLiteral("catalogue"), T("public_website_banner_action_shop")},
                                                 {QStringLiteral("composer"), T("public_website_banner_action_compose")}},
                                                QString::fromUtf8(p + "action"), co));
    }
    return s;
}

QWidget* SiteWebSettingsPage::footer() {
    auto* s = new SiteWebSettingsSection(QString(), QString());
    s->body()->addWidget(toggle("site_web_afficher_footer", "public_website_show_footer"));
    s->body()->addWidget(toggle("site_web_footer_afficher_nom", "public_website_footer_show_name"));
    s->body()->addWidget(toggle("site_web_footer_afficher_contact", "public_website_footer_show_contact"));
    s->body()->addWidget(text("site_web_footer_texte", "public_website_footer_text", 4));
    s->addNote(T("public_website_footer_text_hint"));
    return s;
}

// Builds one of the four legal sections, which differ only in form name and label. The starting
// HTML comes from the state's form, and the templates are chosen by the current language and the
// deployment.
QWidget* SiteWebSettingsPage::legal(const char* name, const char* label) {
    return new SiteWebLegalSettingsFields(QString::fromUtf8(name), T(label), state_->form().text(QString::fromUtf8(name)), *form_,
                                          StorefrontLegalTemplates::forLocale(AppTranslations::locale(), src_.deployment));
}

// Mixes rows that stay visible with rows that matter only when physical goods are sold. The latter
// are collected in physicalRows_ so that one function can show or hide them together as the kinds
// of offer change.
QWidget* SiteWebSettingsPage::orders() {
    auto* s = new SiteWebSettingsSection(QString(), QString());
    auto* note = new QLabel(T("site_web_offre_digital_orders_hint"), s);
    note->setWordWrap(true);
    digitalNote_ = note;
    s->body()->addWidget(note);
    s->body()->addWidget(toggle("site_web_afficher_prix", "public_website_show_prices"));
    s->body()->addWidget(toggle("site_web_djomy_actif", "djomy_enable_vitrine"));
    s->addNote(T("djomy_enable_vitrine_hint"));
    // Adds the row to the layout at the point of the call, so physical rows keep their place among
    // the others and hiding them leaves the order intact.
    const auto physical = [&](QWidget* w) {
        physicalRows_.push_back(w);
        s->body()->addWidget(w);
    };
    const auto physicalNote = [&](const char* key) {
        auto* l = new QLabel(T(key), s);
        l->setWordWrap(true);
        physical(l);
    };
    physical(toggle("site_web_retrait_magasin", "public_website_pickup_in_store"));
    physical(toggle("site_web_livraison", "public_website_delivery"));
    physicalNote("public_website_delivery_hint");
    physical(text("site_web_delai_livraison_defaut", "public_website_default_delivery_time"));
    physicalNote("public_website_default_delivery_time_hint");
    physical(toggle("site_web_paiement_livraison", "public_website_cod_payment"));
    physicalNote("public_website_cod_payment_hint");
    physical(toggle("site_web_composer_cadeau", "public_website_composer_cadeau"));
    physicalNote("public_website_composer_cadeau_hint");
    s->body()->addWidget(toggle("site_web_commande_sans_paiement", "public_website_unpaid_orders"));
    s->addNote(T("public_website_unpaid_orders_hint"));
    // Captures only this, because the connection below keeps it after this method returns; the two
    // helpers above capture locals by reference and must not outlive the call.
    const auto follow = [this] {
        for (QWidget* w : physicalRows_) w->setVisible(state_->vendPhysique());
        digitalNote_->setVisible(state_->digitalOnly());
    };
    // Called once by hand, since the signal reports only later changes and the rows must match the
    // loaded offer from the start.
    follow();
    connect(state_.get(), &SiteWebSettingsPageState::offreTypesChanged, s, follow);
    // The kinds of offer reset the four order switches: the widgets follow the state's form.
    connect(&state_->form(), &SiteWebSettingsForm::changed, s, [this](const QString& name, const QVariant& value) {
        // Names without a widget and values other than booleans are skipped. The comparison also
        // stops an echo: after a switch goes to true, the state's form may report true, but the
        // raw value is already true and nothing is written again.
        if (form_->has(name) && value.typeId() == QMetaType::Bool && form_->raw(name) != value) form_->setRaw(name, value);
    });
    return s;
}

// The message texts are ordinary form fields of three lines each, so they reach the state by the
// same path as the other texts; the note on variables applies to all four.
QWidget* SiteWebSettingsPage::smsTemplates() {
    auto* s = new SiteWebSettingsSection(QString(), QString());
    s->addNote(T("public_website_sms_variables_hint"));
    s->body()->addWidget(text("sms_commande_confirmee", "public_website_sms_commande_confirmee", 3));
    s->body()->addWidget(text("sms_fulfillment", "public_website_sms_fulfillment", 3));
    s->body()->addWidget(text("sms_livreur_proposition", "public_website_sms_livreur_proposition", 3));
    s->body()->addWidget(text("sms_code_validation", "public_website_sms_code_validation", 3));
    return s;
}
