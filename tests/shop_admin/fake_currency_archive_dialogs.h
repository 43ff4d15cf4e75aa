#pragma once

#include "shop_admin/ui/currency_archive_dialogs.h"

// The currency change's warning and progress as the shop's sheets see them: the warning answers
// as told, the job runs at once without a dialog.
class FakeCurrencyArchiveDialogs : public CurrencyArchiveDialogs {
public:
    bool answer = true;
    int asked = 0;

    QCoro::Task<bool> confirm(QWidget*, QString, QString, CurrencyArchiveSummary) override {
        ++asked;
        co_return answer;
    }
    QCoro::Task<std::optional<ShopSettingsService::Outcome>> run(QWidget*, QString, Job job) override {
        QCoro::Task<ShopSettingsService::Outcome> running = job({});
        co_return co_await running;
    }
};
