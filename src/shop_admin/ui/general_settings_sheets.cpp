/*
 * Builds three settings sheets for a shop: option switches, invoice footer with signature, and
 * bank details. Each fills a form from the stored shop, and its save callback validates, turns the
 * form values into a patch and hands a save task to the shared sheet frame. The callback keeps its
 * own copy of the shop and a guarded pointer to the service, while the toast center is held by
 * reference and must outlive the sheet. The signature lives outside the form: its box keeps the
 * picked bytes, and the footer sheet reads them at save time.
 */
#include "shop_admin/ui/shop_settings_sheets.h"

#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/offline_safe.h"
#include "shop_admin/shop_settings_forms.h"
#include "shop_admin/shop_settings_service.h"
#include "shop_admin/ui/settings_sheet_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/form_state.h"
#include "ui/make_form.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

namespace Forms = ShopSettingsForms;
namespace K = BoutiqueKeys;

namespace ShopSettingsSheets {

namespace {
// Blank text counts as missing, so three spaces are refused. The trimming serves the test alone
// and does not change the text.
QString requiredText(const QString& text) { return text.trimmed().isEmpty() ? T("required") : QString(); }

QWidget* textField(FormState& form, const char* label, const QString& name, const QString& initial, bool must,
                   int lines = 1) {
    MakeForm::TextFieldOptions o;
    o.initialValue = initial;
    o.maxLine = lines;
    o.look = FieldBox::Look::Module;  // bordered: the sheet is white
    if (must) o.validator = requiredText;
    return MakeForm::textField(form, T(label), name, o);
}

QVBoxLayout* settingsColumn(QWidget* body) {
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    return l;
}

// The signature box: the picture picked in this sheet, else the stored one, else the placeholder.
class SignatureBox : public QWidget {
public:
    // The picker is kept by reference and must outlive the box. The stored signature is read once,
    // here.
    SignatureBox(const Boutique& shop, FilePicker& picker, QWidget* parent = nullptr)
        : QWidget(parent), stored_(Forms::signatureBytes(shop)), picker_(picker) {
        setObjectName(QStringLiteral("signatureBox"));
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 4, 0, 8);
        auto* frame = new QWidget;
        frame->setObjectName(QStringLiteral("signaturePicture"));
        frame->setAttribute(Qt::WA_StyledBackground);
        Theme::setLook(frame, "well");
        auto* il = new QVBoxLayout(frame);
        il->setContentsMargins(6, 6, 6, 6);
        picture_ = new QLabel(frame);
        picture_->setAlignment(Qt::AlignCenter);
        il->addWidget(picture_);
        auto* well = new DebouncedInkWell(frame, [this] {
            // The coroutine lambda takes its state as parameters, not captures: parameters are
            // copied into the coroutine frame, while captures would die with the temporary lambda
            // while the pick is still awaited.
            runInBackground([](QPointer<SignatureBox> self, FilePicker* picker) -> QCoro::Task<void> {
                auto picked = FilePicks::pictureBytes(*picker, trKey("choose_image"));
                std::optional<QByteArray> bytes = co_await picked;
                // The sheet can be closed while the picker is open, and this box goes with it.
                if (!self) co_return;
                // A cancelled pick clears the earlier one: the stored signature shows again.
                self->picked_ = std::move(bytes);
                self->refresh();
            }(QPointer<SignatureBox>(this), &picker_), logBackgroundFailure(QStringLiteral("signature pick")));
        }, 12, this);
        well->setFixedSize(200, 200);
        well->setCursor(Qt::PointingHandCursor);
        l->addWidget(well, 0, Qt::AlignHCenter);
        refresh();
    }
    // Empty when nothing was picked in this sheet, even if a stored signature is on display.
    const std::optional<QByteArray>& picked() const { return picked_; }
    bool showsPlaceholder() const { return placeholder_; }

private:
    void refresh() {
        QPixmap pm;
        // A picked file that does not decode falls through to the stored signature, and then to
        // the placeholder. picked_ still holds those bytes, so what is displayed and what picked()
        // hands to the save can differ.
        const bool loaded = (picked_ && pm.loadFromData(*picked_)) || (stored_ && pm.loadFromData(*stored_));
        placeholder_ = !loaded;
        if (!loaded) {
            picture_->setPixmap(QPixmap());
            picture_->setText(T("signature_tap_to_choose"));
            picture_->setWordWrap(true);
            Theme::setTextColor(picture_, Theme::slate);
            return;
        }
        picture_->setText(QString());
        // 188 is the 200 pixel well less the frame's 6 pixel margin on both sides. A 400 by 100
        // picture becomes 188 by 47.
        picture_->setPixmap(pm.scaled(188, 188, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    std::optional<QByteArray> stored_;
    std::optional<QByteArray> picked_;
    FilePicker& picker_;
    QLabel* picture_;
    bool placeholder_ = true;
};
}  // namespace

BottomSheet* showOtherSettings(ShopSettingsService& service, ToastCenter& toasts, QWidget* host, const Boutique& shop) {
    auto* body = new QWidget;
    auto* form = new FormState(body);
    auto* l = settingsColumn(body);
    // Read once when the sheet opens. The same flag decides whether the switch is shown and goes
    // into otherSettingsPatch, so form and patch agree on whether that field exists.
    const bool withImmo = service.mayManageEntreprise();
    for (const Forms::Switch& s : Forms::otherSettingsSwitches()) {
        if (s.storedKey == K::immo && !withImmo) continue;
        MakeForm::SwitchOptions o;
        o.initialValue = Forms::storedSwitch(shop, s.storedKey);
        l->addWidget(MakeForm::switchButton(*form, AppTranslations::tr(s.labelKey), s.storedKey, o));
    }
    // show() wants the save callback before there is a sheet, so the callback copies this shared
    // slot and finds the sheet in it at click time.
    auto sheet = std::make_shared<QPointer<BottomSheet>>();
    QPointer<ShopSettingsService> svc(&service);
    const auto save = [=, &toasts] {
        if (!svc || !form->validate()) return;
        // The patch is built before the task starts and copied into it, so the task does not touch
        // the form again.
        const docdb::Map patch = Forms::otherSettingsPatch(form->value(), withImmo);
        SettingsSheetFrame::runSave(*sheet, toasts, [svc, shop, patch]() -> QCoro::Task<ShopSettingsService::Outcome> {
            // Checked again, since the service may go away between the click and the start of this
            // task.
            if (!svc) co_return ShopSettingsService::Outcome{false, std::nullopt, QStringLiteral("shop_update_failed")};
            QCoro::Task<ShopSettingsService::Outcome> saving = svc->save(shop, patch);
            co_return co_await saving;
        });
    };
    *sheet = SettingsSheetFrame::show(host, {QStringLiteral("tune"), T("other_settings"), QString(), body, save,
                                             QStringLiteral("otherSettingsSheet")});
    return *sheet;
}

BottomSheet* showInvoiceFooter(ShopSettingsService& service, ToastCenter& toasts, QWidget* host, const Boutique& shop, FilePicker& picker) {
    auto* body = new QWidget;
    auto* form = new FormState(body);
    auto* l = settingsColumn(body);
    auto* signature = new SignatureBox(shop, picker, body);
    l->addWidget(signature);
    // Of the three texts, the signatory title alone is required; the other two start empty when
    // the shop has none.
    l->addWidget(textField(*form, "signatory_title", K::titreGerant, shop.titreGerant, true));
    l->addWidget(textField(*form, "signatory_name", K::nomGerant, shop.nomGerant.value_or(QString()), false));
    l->addWidget(textField(*form, "invoice_footer_note", K::piedFacture, shop.piedFacture.value_or(QString()), false, 5));
    auto sheet = std::make_shared<QPointer<BottomSheet>>();
    QPointer<ShopSettingsService> svc(&service);
    QPointer<SignatureBox> box(signature);
    const auto save = [=, &toasts] {
        if (!svc || !box || !form->validate()) return;
        const std::optional<docdb::Map> patch = Forms::invoiceFooterPatch(form->value(), box->picked());
        // No patch means the signature could not be used: the error shows, nothing is saved and
        // the sheet stays open with its entries.
        if (!patch) return MakeForm::errorMessage(toasts, T("signature_unreadable"), T("error"));
        SettingsSheetFrame::runSave(*sheet, toasts, [svc, shop, patch = *patch]() -> QCoro::Task<ShopSettingsService::Outcome> {
            if (!svc) co_return ShopSettingsService::Outcome{false, std::nullopt, QStringLiteral("shop_update_failed")};
            QCoro::Task<ShopSettingsService::Outcome> saving = svc->save(shop, patch);
            co_return co_await saving;
        });
    };
    *sheet = SettingsSheetFrame::show(host, {QStringLiteral("draw"), T("invoice_footer_signature_update"), QString(), body,
                                             save, QStringLiteral("invoiceFooterSheet")});
    return *sheet;
}

BottomSheet* showBank(ShopSettingsService& service, ToastCenter& toasts, QWidget* host, const Boutique& shop) {
    auto* body = new QWidget;
    auto* form = new FormState(body);
    auto* l = settingsColumn(body);
    // Both bank fields are required, so this sheet cannot be used to blank out details already
    // stored.
    l->addWidget(textField(*form, "bank_name", K::banque, shop.banque.value_or(QString()), true));
    l->addWidget(textField(*form, "rib", K::rib, shop.rib.value_or(QString()), true));
    auto sheet = std::make_shared<QPointer<BottomSheet>>();
    QPointer<ShopSettingsService> svc(&service);
    const auto save = [=, &toasts] {
        if (!svc || !form->validate()) return;
        const docdb::Map patch = Forms::bankPatch(form->value());
        SettingsSheetFrame::runSave(*sheet, toasts, [svc, shop, patch]() -> QCoro::Task<ShopSettingsService::Outcome> {
            if (!svc) co_return ShopSettingsService::Outcome{false, std::nullopt, QStringLiteral("shop_update_failed")};
            QCoro::Task<ShopSettingsService::Outcome> saving = svc->save(shop, patch);
            co_return co_await saving;
        });
    };
    *sheet = SettingsSheetFrame::show(host, {QStringLiteral("account_balance"), T("bank_info_update"), QString(), body, save,
                                             QStringLiteral("bankSheet")});
    return *sheet;
}

}  // namespace ShopSettingsSheets
