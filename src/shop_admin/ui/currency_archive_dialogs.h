#pragma once

#include "shop_admin/currency_change_archiver.h"
#include "shop_admin/shop_settings_service.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The currency change's warning and progress, which the archive's own screens provide.
class CurrencyArchiveDialogs {
public:
    virtual ~CurrencyArchiveDialogs() = default;
    // True only when the user confirms; a tap outside does not dismiss it.
    virtual QCoro::Task<bool> confirm(QWidget* host, QString oldDevise, QString newDevise, CurrencyArchiveSummary summary) = 0;
    // Runs the job at once while showing its progress; none when the user gave up after a failure.
    using Job = std::function<QCoro::Task<ShopSettingsService::Outcome>(CurrencyChangeArchiver::Progress)>;
    virtual QCoro::Task<std::optional<ShopSettingsService::Outcome>> run(QWidget* host, QString boutiqueId, Job job) = 0;
};
