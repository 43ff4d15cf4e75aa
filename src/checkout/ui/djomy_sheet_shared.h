#pragma once

#include <QString>

class QWidget;

// What both mobile-money sheets show: the drag handle, the provider badge and the summary of
// the payment (method picture and name, amount in the checkout green, the payer's number).
namespace DjomySheetShared {
QWidget* dragHandle(QWidget* parent);
QWidget* djomyBadge(QWidget* parent);
QWidget* summaryCard(qint64 amount, const QString& devise, const QString& image, const QString& nom,
                     const QString& phone, QWidget* parent);
}  // namespace DjomySheetShared
