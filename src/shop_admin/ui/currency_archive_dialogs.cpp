/*
 * Shows the currency change warning in the shared confirm dialog, then runs the change job behind
 * the shared wait display. Neither the archive summary nor the progress callback is put to use
 * here, and a finished job comes back as an outcome even when it failed.
 */
#include "shop_admin/ui/currency_archive_dialogs.h"

#include "foundation/app_translations.h"
#include "ui/checkout_ui_theme.h"
#include "ui/make_form.h"

QCoro::Task<bool> CurrencyArchiveDialogsStandIn::confirm(QWidget* host, QString oldDevise, QString newDevise,
                                                         CurrencyArchiveSummary) {
    const QString message = AppTranslations::trParams(QStringLiteral("currency_change_warning_body"),
                                                      {{QStringLiteral("old"), oldDevise}, {QStringLiteral("new"), newDevise}});
    QCoro::Task<bool> asking = CheckoutUiTheme::confirmDialog(host, AppTranslations::tr(QStringLiteral("currency_change_warning_title")),
                                                              message, AppTranslations::tr(QStringLiteral("confirm")),
                                                              AppTranslations::tr(QStringLiteral("cancel")));
    co_return co_await asking;
}

// The job is taken by value: a coroutine lambda reads its captures from the function object, which
// must live until the await ends.
QCoro::Task<std::optional<ShopSettingsService::Outcome>> CurrencyArchiveDialogsStandIn::run(QWidget*, QString, Job job) {
    MakeForm::waitWidget(true);
    QCoro::Task<ShopSettingsService::Outcome> running = job({});
    const ShopSettingsService::Outcome out = co_await running;
    MakeForm::waitWidget(false);
    co_return out;
}
