#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// A short dialog asking why before an action that must keep its reason (a settled record's
// cancellation): a two-line text field under the title, "cancel" and a confirm button.
namespace ReasonDialog {

// The reason as typed, or none when cancelled or when the host is gone.
QCoro::Task<std::optional<QString>> ask(QWidget* host, QString title, QString fieldLabel, QString confirmText);

}  // namespace ReasonDialog
