#include "currency_archive/ui/currency_change_dialogs.h"

#include "currency_archive/ui/currency_archive_progress_dialog.h"
#include "currency_archive/ui/currency_change_warning_sheet.h"

QCoro::Task<bool> CurrencyChangeDialogs::confirm(QWidget* host, QString oldDevise, QString newDevise, CurrencyArchiveSummary summary) {
    QCoro::Task<bool> asking = confirmCurrencyChangeArchive(host, std::move(oldDevise), std::move(newDevise), summary);
    co_return co_await asking;
}

// The job finds the shop's pending archive itself, so the dialog needs no more of the shop.
QCoro::Task<std::optional<ShopSettingsService::Outcome>> CurrencyChangeDialogs::run(QWidget* host, QString, Job job) {
    QCoro::Task<std::optional<ShopSettingsService::Outcome>> running = CurrencyArchiveProgressDialog::show(host, std::move(job));
    co_return co_await running;
}
