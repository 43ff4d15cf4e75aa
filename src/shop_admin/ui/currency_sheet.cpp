/*
 * Builds the sheet for exchange rates, VAT, shop currency and supplier currency, and saves it
 * along one of two routes. Save validates the form and turns it into a plan against the shop as it
 * was when the sheet opened. With the currency unchanged, the plan's map goes to the ordinary shop
 * save; otherwise a coroutine fetches a preview, asks for confirmation and runs the change through
 * the dialogs. Service, host and sheet are held by QPointer because they can vanish while a step
 * is awaited.
 */
#include "shop_admin/ui/shop_settings_sheets.h"

#include "foundation/app_translations.h"
#include "foundation/currencies.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "shop_admin/shop_settings_forms.h"
#include "shop_admin/shop_settings_service.h"
#include "shop_admin/ui/currency_archive_dialogs.h"
#include "shop_admin/ui/settings_sheet_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/form_state.h"
#include "ui/make_form.h"

#include <QPointer>
#include <QVBoxLayout>

namespace Forms = ShopSettingsForms;
namespace K = BoutiqueKeys;

namespace ShopSettingsSheets {

namespace {

QList<MakeForm::ComboItem> currencyItems() {
    QList<MakeForm::ComboItem> items;
    for (const Money::CurrencyInfo& c : Money::currencies()) items.append({c.code, Money::currencyName(c)});
    return items;
}

// The label names the shop's stored currency and is built once, so choosing another currency in
// the picker below leaves it unchanged.
QWidget* rateField(FormState& form, const char* label, const QString& name, const Boutique& shop, const docdb::Value& rate) {
    MakeForm::TextFieldOptions o;
    o.initialValue = Forms::rateText(rate);
    o.keyboardType = Qt::ImhFormattedNumbersOnly;
    o.look = FieldBox::Look::Module;  // bordered: the sheet is white
    return MakeForm::textField(form, AppTranslations::trParams(QString::fromLatin1(label), {{QStringLiteral("devise"), shop.devise}}),
                               name, o);
}

QWidget* currencyPicker(FormState& form, const char* label, const QString& name, const QString& initial) {
    MakeForm::ComboOptions o;
    o.initialValue = initial;
    o.prefixIcon = QStringLiteral("currency_exchange");
    o.look = FieldBox::Look::Module;
    o.validator = [](const QVariant& v) { return v.toString().isEmpty() ? T("required") : QString(); };
    return MakeForm::comboBox(form, T(label), currencyItems(), name, o);
}

// The values fill CurrencyForm by position, in the order of the keys below. All five are strings,
// so a swapped pair would still compile and mix up the fields.
Forms::CurrencyForm formOf(const FormState& form) {
    const QVariantMap v = form.value();
    return {v.value(K::tauxUs).toString(), v.value(K::tauxEuro).toString(), v.value(K::tva).toString(),
            v.value(K::devise).toString(), v.value(K::deviseFournisseur).toString()};
}

// Past the warning, the archive writes the shop itself; the sheet stays open until it is done.
QCoro::Task<void> changeCurrency(QPointer<ShopSettingsService> svc, CurrencyArchiveDialogs* dialogs, ToastCenter& toasts,
                                 QPointer<QWidget> host, QPointer<BottomSheet> sheet, Boutique shop, Forms::CurrencyPlan plan) {
    std::optional<CurrencyArchiveSummary> summary;
    try {
        // The wait display is lowered on both the normal and the failing path, before a message or
        // dialog appears.
        MakeForm::waitWidget(true);
        QCoro::Task<CurrencyArchiveSummary> preview = svc->previewCurrencyChange(shop);
        summary = co_await preview;
        MakeForm::waitWidget(false);
    } catch (const std::exception&) {
        MakeForm::waitWidget(false);
        MakeForm::errorMessage(toasts, T("currency_change_error"), T("error"));
        co_return;
    }
    // Closing the sheet during the preview ends the change here, before the user is asked
    // anything.
    if (!svc || !sheet) co_return;
    QCoro::Task<bool> asking = dialogs->confirm(host, shop.devise, plan.newDevise, *summary);
    const bool confirmed = co_await asking;
    // Service and sheet are tested again because the dialog may stay open for a long time. Past
    // this line, closing the sheet no longer stops the change.
    if (!confirmed || !svc || !sheet) co_return;
    QCoro::Task<std::optional<ShopSettingsService::Outcome>> running = dialogs->run(
        host, shop.id, [svc, shop, plan](CurrencyChangeArchiver::Progress progress) -> QCoro::Task<ShopSettingsService::Outcome> {
            if (!svc) co_return ShopSettingsService::Outcome{false, std::nullopt, QStringLiteral("currency_change_error")};
            QCoro::Task<ShopSettingsService::Outcome> applying =
                svc->applyCurrencyChange(shop, plan.map, plan.newDevise, std::move(progress));
            co_return co_await applying;
        });
    const std::optional<ShopSettingsService::Outcome> out = co_await running;
    // No outcome means the user gave up in the dialog, so no message is added and the sheet stays
    // open.
    if (!out) co_return;
    if (!out->ok) {
        MakeForm::errorMessage(toasts, AppTranslations::tr(out->errorKey), T("error"));
        co_return;
    }
    if (sheet) sheet->close();
    MakeForm::successMessage(toasts, T("currency_change_success"), T("operation_successful"));
}
}  // namespace

// The save callback keeps dialogs and toasts by address, so both must outlive the sheet.
BottomSheet* showCurrency(ShopSettingsService& service, CurrencyArchiveDialogs& dialogs, ToastCenter& toasts, QWidget* host, const Boutique& shop) {
    auto* body = new QWidget;
    auto* form = new FormState(body);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(rateField(*form, "usd_exchange_rate", K::tauxUs, shop, shop.tauxUs));
    l->addWidget(rateField(*form, "euro_exchange_rate", K::tauxEuro, shop, shop.tauxEuro));
    MakeForm::TextFieldOptions vat;
    vat.initialValue = Forms::tvaText(shop.tva);
    vat.keyboardType = Qt::ImhFormattedNumbersOnly;
    vat.suffixIcon = QString();
    vat.look = FieldBox::Look::Module;
    vat.validator = [](const QString& text) { return Forms::tvaFraction(text) ? QString() : T("vat_invalid"); };
    l->addWidget(MakeForm::textField(*form, T("vat_percent"), K::tva, vat));
    l->addWidget(currencyPicker(*form, "currency", K::devise, shop.devise));
    l->addWidget(currencyPicker(*form, "supplier_default_currency", K::deviseFournisseur, shop.deviseFournisseurEffective()));

    // show() needs the save callback before the sheet exists. The callback copies this shared
    // slot, which is filled once show() returns and read at click time.
    auto sheet = std::make_shared<QPointer<BottomSheet>>();
    QPointer<ShopSettingsService> svc(&service);
    QPointer<QWidget> hostGuard(host);
    // A pointer, because [=] copies the object behind a reference and this class is abstract. The
    // same rule gives the callback its own copy of shop.
    CurrencyArchiveDialogs* dlg = &dialogs;
    const auto save = [=, &toasts] {
        if (!svc || !form->validate()) return;
        const Forms::CurrencyPlan plan = Forms::currencyPlan(shop, formOf(*form));
        if (!plan.tvaError.isEmpty()) return;
        // The map a plain save would write travels with the currency change instead, so save() is
        // not called on this route.
        if (plan.currencyChanges) {
            // Failures that escape the coroutine land in the handler, for example one thrown by
            // the running job. The wait display can still be up then, so it is lowered before the
            // error shows.
            runInBackground(changeCurrency(svc, dlg, toasts, hostGuard, *sheet, shop, plan), [&toasts](std::exception_ptr) {
                MakeForm::waitWidget(false);
                MakeForm::errorMessage(toasts, T("currency_change_error"), T("error"));
            });
            return;
        }
        SettingsSheetFrame::runSave(*sheet, toasts, [svc, shop, map = plan.map]() -> QCoro::Task<ShopSettingsService::Outcome> {
            if (!svc) co_return ShopSettingsService::Outcome{false, std::nullopt, QStringLiteral("shop_update_failed")};
            QCoro::Task<ShopSettingsService::Outcome> saving = svc->save(shop, map);
            co_return co_await saving;
        });
    };
    *sheet = SettingsSheetFrame::show(host, {QStringLiteral("currency_exchange"), T("currency_exchange_update"), QString(), body,
                                             save, QStringLiteral("currencySheet")});
    return *sheet;
}

}  // namespace ShopSettingsSheets
