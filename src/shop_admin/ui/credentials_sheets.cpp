/*
 * Builds the three sheets that hold a shop's credentials (Djomy, WhatsApp and SMS) and the
 * function that opens the right one. The opener first reads the shop's document to learn which
 * secrets are stored, then hands the shop and those flags to one of the show functions. Each of
 * these fills a form whose field names are the document's keys, and its save step validates the
 * form, turns the values into a change and runs it through SettingsSheetFrame::runSave. The stored
 * flag of a secret is used twice, for the field and for the saved change, and both uses must get
 * the same value.
 */
#include "shop_admin/ui/shop_settings_sheets.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "session/session_services.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "shop_admin/shop_settings_forms.h"
#include "shop_admin/shop_settings_service.h"
#include "shop_admin/ui/settings_sheet_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/expansion_tile.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Forms = ShopSettingsForms;
namespace K = BoutiqueKeys;
using SettingsSheetFrame::hint;

namespace ShopSettingsSheets {

namespace {
// An empty result means the field is valid. Text made only of spaces counts as missing.
QString required(const QString& text) { return text.trimmed().isEmpty() ? T("required") : QString(); }

QVBoxLayout* column(QWidget* body) {
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    return l;
}

// The name doubles as the key under which form->value() returns the text, so it has to be the key
// that the save step reads. An absent initial value starts the field empty, and without must no
// validator is set at all.
QWidget* text(FormState& form, const char* label, const QString& name, const std::optional<QString>& initial, bool must,
              int lines = 1) {
    MakeForm::TextFieldOptions o;
    o.initialValue = initial.value_or(QString());
    o.maxLine = lines;
    o.look = FieldBox::Look::Module;  // bordered: the sheet is white
    if (must) o.validator = required;
    return MakeForm::textField(form, T(label), name, o);
}

// A secret is never shown: the field starts empty, and when one is stored it says that an
// empty field keeps it, and asks for one only when none is.
QWidget* secret(FormState& form, const char* label, const QString& name, bool stored, bool must) {
    MakeForm::TextFieldOptions o;
    o.obscureText = true;
    o.look = FieldBox::Look::Module;
    // With a secret already stored, an empty field passes, as it means "keep the old one". With
    // must set and nothing stored, empty is refused.
    if (must && !stored) o.validator = required;
    QWidget* w = MakeForm::textField(form, T(label), name, o);
    if (stored)
        if (auto* edit = w->findChild<QLineEdit*>(name)) edit->setPlaceholderText(T("secret_saved_keep"));
    return w;
}

QWidget* switchField(FormState& form, const char* label, const QString& name, bool initial) {
    MakeForm::SwitchOptions o;
    o.initialValue = initial;
    return MakeForm::switchButton(form, T(label), name, o);
}

void addVariables(QVBoxLayout* l, std::initializer_list<const char*> keys) {
    l->addWidget(SettingsSheetFrame::heading(T("available_variables")));
    for (const char* k : keys) l->addWidget(hint(T(k)));
}

QWidget* templateHelp() {
    auto* tile = new ExpansionTile(QStringLiteral("help_outline"), T("sms_template_help"));
    addVariables(tile->bodyLayout(), {"variable_client", "variable_shop", "variable_amount", "variable_products"});
    tile->bodyLayout()->addWidget(SettingsSheetFrame::heading(T("help")));
    tile->bodyLayout()->addWidget(hint(T("sms_template_help_text")));
    return tile;
}

// Shows the address twice, shortened for a glance and in full for selecting by hand, with a button
// that copies the full one.
QWidget* webhookBox(ToastCenter& toasts) {
    const QString url = Forms::djomyWebhookUrl();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("djomyWebhookBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(box, "well");
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 8, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    // Keeps the end of a long address: 60 characters become the ellipsis and the last 35, 36 in
    // total, while one of exactly 36 stays whole.
    auto* shortForm = new QLabel(url.size() > 36 ? QStringLiteral("…") + url.right(35) : url, box);
    shortForm->setObjectName(QStringLiteral("djomyWebhookShort"));
    mono.setPointSize(11);
    shortForm->setFont(mono);
    auto* full = new QLabel(url, box);
    full->setObjectName(QStringLiteral("djomyWebhookFull"));
    full->setTextInteractionFlags(Qt::TextSelectableByMouse);
    full->setWordWrap(true);
    // The same font object is reused. The first label took its own copy at 11 points, so this
    // change does not reach it.
    mono.setPointSize(9);
    full->setFont(mono);
    Theme::setTextColor(full, Theme::slate);
    texts->addWidget(shortForm);
    texts->addWidget(full);
    row->addLayout(texts, 1);
    auto* copy = new QPushButton(box);
    copy->setObjectName(QStringLiteral("djomyWebhookCopy"));
    copy->setIcon(Icons::icon(QStringLiteral("content_copy"), Theme::brand, 20));
    copy->setToolTip(T("copy"));
    copy->setFlat(true);
    copy->setCursor(Qt::PointingHandCursor);
    // The address is copied into the handler, but toasts is held by reference and must outlive the
    // button.
    QObject::connect(copy, &QPushButton::clicked, copy, [url, &toasts] {
        QGuiApplication::clipboard()->setText(url);
        MakeForm::successMessage(toasts, T("djomy_webhook_url_copied"), T("copied"));
    });
    row->addWidget(copy, 0, Qt::AlignVCenter);
    return box;
}

QWidget* metaBanner(std::function<void()> onStart) {
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("metaSetupBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(banner, "brandWell");
    auto* l = new QVBoxLayout(banner);
    l->setContentsMargins(14, 12, 14, 12);
    l->setSpacing(6);
    l->addWidget(SettingsSheetFrame::heading(T("meta_setup_boutique_banner_title")));
    l->addWidget(hint(T("meta_setup_boutique_banner_body")));
    auto* start = new QPushButton(Icons::icon(QStringLiteral("settings"), Theme::brand, 18), T("meta_setup_card_start"), banner);
    start->setObjectName(QStringLiteral("metaSetupStart"));
    start->setCursor(Qt::PointingHandCursor);
    // An empty callback is accepted and makes the button do nothing.
    QObject::connect(start, &QPushButton::clicked, start, [cb = std::move(onStart)] { if (cb) cb(); });
    l->addWidget(start, 0, Qt::AlignLeft);
    return banner;
}

// The common last step of the WhatsApp and SMS sheets, whose changes are ready-made patches. Djomy
// has its own, because its service call takes the form itself.
void saveThrough(std::shared_ptr<QPointer<BottomSheet>> sheet, ToastCenter& toasts, QPointer<ShopSettingsService> svc, Boutique shop,
                 docdb::Map patch) {
    // The captures live in the closure and not in the coroutine's frame, so the closure has to
    // stay alive until the task it returned has finished.
    SettingsSheetFrame::runSave(*sheet, toasts, [svc, shop, patch]() -> QCoro::Task<ShopSettingsService::Outcome> {
        // The service may be destroyed between the tap and this point; the save then reports a
        // failure under a message key instead of calling through a null pointer.
        if (!svc) co_return ShopSettingsService::Outcome{false, std::nullopt, QStringLiteral("shop_update_failed")};
        QCoro::Task<ShopSettingsService::Outcome> saving = svc->save(shop, patch);
        co_return co_await saving;
    });
}
}  // namespace

BottomSheet* showDjomySettings(ShopSettingsService& service, ToastCenter& toasts, QWidget* host, const Boutique& shop, StoredSecrets secrets) {
    auto* body = new QWidget;
    // The form is a child of the body, so it lives exactly as long as the fields and the save step
    // can need it.
    auto* form = new FormState(body);
    auto* l = column(body);
    const bool stored = secrets.djomySecret;
    l->addWidget(switchField(*form, "djomy_enable_pos", K::djomyActif, shop.djomyActif));
    l->addWidget(hint(T("djomy_enable_pos_hint")));
    l->addWidget(hint(T("djomy_enable_vitrine_in_site_settings")));
    l->addWidget(switchField(*form, "djomy_enable_card", K::djomyCarteActif, shop.djomyCarteActif));
    l->addWidget(hint(T("djomy_enable_card_hint")));
    l->addSpacing(6);
    l->addWidget(hint(T("djomy_own_credentials_hint")));
    l->addWidget(text(*form, "djomy_client_id", K::djomyClientId, shop.djomyClientId, false));
    // Not marked as required, even when none is stored: whether the id, the secret and the
    // switches fit together is judged by djomyPlan at saving time.
    l->addWidget(secret(*form, "djomy_client_secret", K::djomyClientSecret, stored, false));
    l->addSpacing(6);
    l->addWidget(SettingsSheetFrame::heading(T("djomy_webhook_url")));
    l->addWidget(hint(T("djomy_webhook_hint")));
    l->addWidget(webhookBox(toasts));

    // The save step needs the sheet, but the sheet is created with the save step as an argument.
    // Both share this holder, which is filled when show returns, before any tap can arrive.
    auto sheet = std::make_shared<QPointer<BottomSheet>>();
    QPointer<ShopSettingsService> svc(&service);
    // Capturing by value copies the shop, although it came in as a reference, so saving does not
    // depend on the caller's object. toasts is the exception and must outlive the sheet.
    const auto save = [=, &toasts] {
        // A field that fails its validator ends the step here, before anything is sent to the
        // service.
        if (!svc || !form->validate()) return;
        const QVariantMap v = form->value();
        Forms::DjomyForm f{v.value(K::djomyActif).toBool(), v.value(K::djomyCarteActif).toBool(),
                           v.value(K::djomyClientId).toString(), v.value(K::djomyClientSecret).toString()};
        // The plan serves only to find an error at this point: its key is translated and shown,
        // and nothing is saved. What goes on to the service is the form and the stored flag, not
        // the plan.
        const Forms::DjomyPlan plan = Forms::djomyPlan(f, stored);
        if (!plan.errorKey.isEmpty()) return MakeForm::errorMessage(toasts, AppTranslations::tr(plan.errorKey), T("error"));
        SettingsSheetFrame::runSave(*sheet, toasts, [svc, shop, f, stored]() -> QCoro::Task<ShopSettingsService::Outcome> {
            if (!svc) co_return ShopSettingsService::Outcome{false, std::nullopt, QStringLiteral("shop_update_failed")};
            QCoro::Task<ShopSettingsService::Outcome> saving = svc->saveDjomy(shop, f, stored);
            co_return co_await saving;
        });
    };
    *sheet = SettingsSheetFrame::show(host, {QStringLiteral("payments"), T("djomy_settings_update"), T("djomy_settings_help"),
                                             body, save, QStringLiteral("djomySettingsSheet")});
    return *sheet;
}

// Besides the form, this sheet carries the help texts and a banner leading to the Meta setup
// screen. Here the key is required unless one is stored, in contrast to the Djomy secret.
BottomSheet* showWhatsApp(ShopSettingsService& service, ToastCenter& toasts, QWidget* host, const Boutique& shop, StoredSecrets secrets,
                          const QString& metaGraphHost, Navigator* nav) {
    auto* body = new QWidget;
    auto* form = new FormState(body);
    auto* l = column(body);
    auto* help = new ExpansionTile(QStringLiteral("info"), T("whatsapp_config_help_title"));
    auto* hl = help->bodyLayout();
    hl->addWidget(SettingsSheetFrame::heading(T("whatsapp_help_main_title")));
    for (const auto& [title, textKey] : {std::pair{"whatsapp_help_step1_title", "whatsapp_help_step1_text"},
                                         std::pair{"whatsapp_help_step2_title", "whatsapp_help_step2_text"}}) {
        hl->addWidget(SettingsSheetFrame::heading(T(title)));
        hl->addWidget(hint(T(textKey)));
    }
    hl->addWidget(SettingsSheetFrame::heading(T("whatsapp_help_step3_title")));
    for (const char* k : {"whatsapp_help_api_key_label", "whatsapp_help_api_key_text", "whatsapp_help_phone_id_label",
                          "whatsapp_help_phone_id_text"})
        hl->addWidget(hint(T(k)));
    auto* warning = new QWidget;
    warning->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(warning, "tile");
    auto* wl = new QHBoxLayout(warning);
    wl->setContentsMargins(10, 8, 10, 8);
    wl->addWidget(Icons::label(QStringLiteral("warning"), Theme::warningText, 18, warning), 0, Qt::AlignTop);
    wl->addWidget(hint(T("whatsapp_help_warning"), warning), 1);
    hl->addWidget(warning);
    l->addWidget(help);
    l->addSpacing(4);
    l->addWidget(templateHelp());
    l->addSpacing(8);
    const docdb::Map shopArgs = ModuleArgs::forShop(shop);
    l->addWidget(metaBanner([nav, shopArgs] {
        // nav may be null, in which case the banner is still shown but its button does nothing.
        if (nav) nav->push(ModuleRoutes::metaApiSetup, shopArgs);
    }));
    l->addSpacing(8);
    // Read once, for the field and for the patch. If the two differed, an empty key could pass the
    // form as "keep" and be treated as a new value in the patch.
    const bool keyStored = secrets.whatsappKey;
    l->addWidget(text(*form, "whatsapp_message_template", K::modeleMessageWhatsapp, shop.modeleMessageWhatsapp, true, 4));
    l->addWidget(secret(*form, "whatsapp_api_key", K::whatsappApiKey, keyStored, true));
    l->addWidget(text(*form, "whatsapp_phone_number_id", K::whatsappPhoneNumberId, shop.whatsappPhoneNumberId, true));
    l->addWidget(switchField(*form, "auto_whatsapp_after_order", K::autoWhatsapp, shop.autoWhatsapp));

    auto sheet = std::make_shared<QPointer<BottomSheet>>();
    QPointer<ShopSettingsService> svc(&service);
    const auto save = [=, &toasts] {
        if (!svc || !form->validate()) return;
        // The patch is computed at the tap, from the values of that moment; the asynchronous save
        // then works on its own copy and no longer reads the form.
        saveThrough(sheet, toasts, svc, shop, Forms::whatsappPatch(form->value(), keyStored, metaGraphHost));
    };
    *sheet = SettingsSheetFrame::show(host, {QStringLiteral("chat"), T("whatsapp_settings_update"), QString(), body, save,
                                             QStringLiteral("whatsappSettingsSheet")});
    return *sheet;
}

// Which fields appear depends on the kind of shop. The purchase template, sender name and service
// id are always required, the token only when none is stored.
BottomSheet* showSms(ShopSettingsService& service, ToastCenter& toasts, QWidget* host, const Boutique& shop, StoredSecrets secrets) {
    auto* body = new QWidget;
    auto* form = new FormState(body);
    auto* l = column(body);
    l->addWidget(templateHelp());
    l->addSpacing(6);
    l->addWidget(text(*form, "purchase_message_template", K::modeleMessageAchat, shop.modeleMessageAchat, true, 4));
    // The cargo and pressing checks are independent, so both sections would appear for a shop that
    // passes both. Their templates are optional, unlike the purchase template above.
    if (BoutiqueCargo::isCargoBoutique(shop)) {
        l->addWidget(SettingsSheetFrame::heading(T("expedition_sms_template_section")));
        auto* help = new ExpansionTile(QStringLiteral("help_outline"), T("expedition_sms_template_help"));
        addVariables(help->bodyLayout(), {"variable_client", "variable_shop", "variable_statut", "variable_reference",
                                          "variable_numero", "variable_amount"});
        help->bodyLayout()->addWidget(hint(T("expedition_sms_template_help_text")));
        help->bodyLayout()->addWidget(hint(T("expedition_sms_template_default_label")));
        // The built-in text is shown in italics as a model inside the help; it is not put into the
        // field, which stays empty when the shop has no template of its own.
        auto* def = hint(BoutiqueCargo::defaultExpeditionStatusSmsTemplate());
        QFont f = def->font();
        f.setItalic(true);
        def->setFont(f);
        help->bodyLayout()->addWidget(def);
        l->addWidget(help);
        l->addWidget(text(*form, "expedition_message_template", K::modeleMessageExpedition, shop.modeleMessageExpedition, false, 4));
    }
    if (BoutiquePressing::isPressingBoutique(shop)) {
        l->addWidget(SettingsSheetFrame::heading(T("pressing_sms_template_section")));
        l->addWidget(hint(T("pressing_sms_template_help_text")));
        l->addWidget(text(*form, "pressing_message_template", K::modeleMessagePret, shop.modeleMessagePret, false, 4));
    }
    const bool tokenStored = secrets.smsToken;
    l->addWidget(text(*form, "sender_name", K::senderName, shop.senderName, true));
    l->addWidget(text(*form, "service_id", K::sid, shop.sid, true));
    l->addWidget(secret(*form, "token", K::token, tokenStored, true));
    l->addWidget(switchField(*form, "auto_sms_after_order", K::autoSms, shop.autoSms));

    auto sheet = std::make_shared<QPointer<BottomSheet>>();
    QPointer<ShopSettingsService> svc(&service);
    const auto save = [=, &toasts] {
        if (!svc || !form->validate()) return;
        // smsPatch is given the shop as well as the values, since the fields on the form differ
        // from one kind of shop to another.
        saveThrough(sheet, toasts, svc, shop, Forms::smsPatch(shop, form->value(), tokenStored));
    };
    *sheet = SettingsSheetFrame::show(host, {QStringLiteral("sms"), T("sms_settings_update"), QString(), body, save,
                                             QStringLiteral("smsSettingsSheet")});
    return *sheet;
}

// Returns before any sheet is visible: the sheet opens only when the document has been read or the
// read has failed.
void openCredentialSheet(ShopSettingsService& service, WriteGuardService& guard, ToastCenter& toasts, QWidget* host, const Boutique& shop,
                         CredentialSheet which, const QString& metaGraphHost, Navigator* nav) {
    // The service and the host can both disappear while the read is under way, so they are carried
    // as pointers that turn null. guard, toasts and nav have no such protection and must outlive
    // the read.
    QPointer<ShopSettingsService> svc(&service);
    QPointer<QWidget> where(host);
    // The lambda captures nothing on purpose of lifetime: parameters are kept in the coroutine's
    // frame, whereas captures would sit in a temporary closure that is gone once this statement
    // ends, while the coroutine is still waiting.
    runInBackground(
        [](QPointer<ShopSettingsService> svc, docdb::Database db, WriteGuardService& guard, ToastCenter& toasts, QPointer<QWidget> where,
           Boutique shop,
           CredentialSheet which, QString metaGraphHost, Navigator* nav) -> QCoro::Task<void> {
            // The shop's own document says which secrets are stored; the device's copy may not.
            Boutique use = shop;
            // Set before the read, so that a failure or a missing document leaves a usable pair of
            // shop and flags.
            StoredSecrets secrets = StoredSecrets::of(shop.toJson());
            try {
                QCoro::Task<docdb::DocumentSnapshot> reading = getDocOfflineSafe(guard, Boutique::find(db, shop.id));
                const docdb::DocumentSnapshot doc = co_await reading;
                if (doc.exists()) {
                    // The shop and its flags are replaced together. Taking only one of them from
                    // the document could show fields of one version with the secret hints of
                    // another.
                    use = Boutique::fromJson(shop.id, doc.data());
                    secrets = StoredSecrets::of(doc.data());
                }
            } catch (const std::exception&) {
                // The device's copy then: its marker still tells of the mobile-money secret.
            }
            // Has to come after the wait and before either pointer is used; if the page was left
            // in the meantime, no sheet opens.
            if (!svc || !where) co_return;
            switch (which) {
            case CredentialSheet::djomy: showDjomySettings(*svc, toasts, where, use, secrets); break;
            case CredentialSheet::whatsapp: showWhatsApp(*svc, toasts, where, use, secrets, metaGraphHost, nav); break;
            case CredentialSheet::sms: showSms(*svc, toasts, where, use, secrets); break;
            }
        }(svc, service.sessionServices().db, guard, toasts, where, shop, which, metaGraphHost, nav),
        logBackgroundFailure(QStringLiteral("shop credentials sheet")));
}

}  // namespace ShopSettingsSheets
