#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace OrderDialogs {

// The planned pick-up of a pressing order: a day from today to a year ahead, then a time
// opening at 17:00. None when either is cancelled or the calling screen went meanwhile.
QCoro::Task<std::optional<QDateTime>> pickDateRecuperationPrevue(QPointer<QWidget> context, QDate today);

// Asked when an edited order's customer changed: true when the cashier saves a new document,
// false to update the existing one with the new customer.
QCoro::Task<bool> confirmClientChangedCreateNew(QString numero, bool proformat, QPointer<QWidget> host = {});

}  // namespace OrderDialogs
