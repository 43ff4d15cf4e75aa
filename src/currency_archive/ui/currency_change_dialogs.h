#pragma once

#include "shop_admin/ui/currency_archive_dialogs.h"

// The currency sheet's warning and progress as the archive's screens draw them: the warning
// sheet with what will be archived, then the progress dialog with its resume.
class CurrencyChangeDialogs : public CurrencyArchiveDialogs {
public:
    QCoro::Task<bool> confirm(QWidget* host, QString oldDevise, QString newDevise, CurrencyArchiveSummary summary) override;
    QCoro::Task<std::optional<ShopSettingsService::Outcome>> run(QWidget* host, QString boutiqueId, Job job) override;
};
