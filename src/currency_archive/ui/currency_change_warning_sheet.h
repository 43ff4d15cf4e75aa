#pragma once

#include "shop_admin/currency_archive_summary.h"
#include "ui/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QString>

// The warning a shop's currency change puts up first: from which currency to which, what will
// be archived in the old one, what the change does to prices and the cart. Only its two
// buttons close it: no tap outside, key or drag.
class CurrencyChangeWarningSheet : public BottomSheet {
    Q_OBJECT
public:
    CurrencyChangeWarningSheet(QWidget* host, const QString& oldDevise, const QString& newDevise, const CurrencyArchiveSummary& summary);
};

// Opens the warning and waits: true only when the user confirmed the archive.
QCoro::Task<bool> confirmCurrencyChangeArchive(QWidget* host, QString oldDevise, QString newDevise, CurrencyArchiveSummary summary);
