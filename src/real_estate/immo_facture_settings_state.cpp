/*
 * Edits the signatory, footer and stamp of a shop's invoices. Setters and picks change only copies
 * held here; save turns them into a patch, has the settings service write it, then takes over the
 * shop it returns. Both coroutines run on a plain this, so they check a guarded pointer after
 * waiting, before touching any member.
 */
#include "real_estate/immo_facture_settings_state.h"

#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "session/boutique_keys.h"
#include "shop_admin/shop_settings_forms.h"
#include "shop_admin/shop_settings_service.h"

#include <QPointer>
#include <QVariantMap>

// The texts and the stored stamp are read from shop_, which the header declares first; a missing
// name or footer becomes an empty text.
ImmoFactureSettingsState::ImmoFactureSettingsState(ShopSettingsService& service, FilePicker& picker, Boutique shop, QObject* parent)
    : QObject(parent), service_(service), picker_(picker), shop_(std::move(shop)), titre_(shop_.titreGerant),
      nom_(shop_.nomGerant.value_or(QString())), pied_(shop_.piedFacture.value_or(QString())),
      stored_(ShopSettingsForms::signatureBytes(shop_)) {}

QCoro::Task<void> ImmoFactureSettingsState::pickStamp() {
    QPointer<ImmoFactureSettingsState> self(this);
    QCoro::Task<std::optional<QByteArray>> picking = FilePicks::pictureBytes(picker_, QStringLiteral("choose_image"));
    std::optional<QByteArray> bytes = co_await picking;
    if (self && bytes) self->setPickedStamp(std::move(*bytes));
}

void ImmoFactureSettingsState::setPickedStamp(QByteArray bytes) {
    picked_ = std::move(bytes);
    emit stampChanged();
}

// A title made only of spaces counts as missing, and save() refuses to run while this gives a
// text.
QString ImmoFactureSettingsState::titreError() const {
    return titre_.trimmed().isEmpty() ? AppTranslations::tr(QStringLiteral("field_required")) : QString();
}

void ImmoFactureSettingsState::setSaving(bool on) {
    if (saving_ == on) return;
    saving_ = on;
    emit savingChanged(on);
}

QCoro::Task<ImmoFactureSettingsState::Outcome> ImmoFactureSettingsState::save() {
    namespace K = BoutiqueKeys;
    Outcome out;
    out.title = T("error");
    if (saving_ || !titreError().isEmpty()) co_return out;
    const QVariantMap values{{K::titreGerant, titre_}, {K::nomGerant, nom_}, {K::piedFacture, pied_}};
    // Only a stamp picked here is written: the stored text stays exactly as it is otherwise.
    const std::optional<docdb::Map> patch = ShopSettingsForms::invoiceFooterPatch(values, picked_);
    // No patch means the picked picture could not be used. Nothing has been sent and saving_ is
    // still off, so there is no state to undo.
    if (!patch) {
        out.message = AppTranslations::tr(QStringLiteral("signature_unreadable"));
        co_return out;
    }
    QPointer<ImmoFactureSettingsState> self(this);
    setSaving(true);
    QCoro::Task<ShopSettingsService::Outcome> saving = service_.saveInvoiceSettings(shop_, *patch);
    const ShopSettingsService::Outcome done = co_await saving;
    if (!self) co_return out;
    // Cleared before the result is examined, so a failed save can be tried again.
    setSaving(false);
    if (!done.ok) {
        out.message = AppTranslations::tr(done.errorKey);
        co_return out;
    }
    // The next save starts from the shop as written, not from the one this form opened with.
    if (done.shop) shop_ = *done.shop;
    out.saved = true;
    out.shop = done.shop;
    out.title = T("immo_saved");
    out.message = T("immo_invoice_settings_saved");
    co_return out;
}
