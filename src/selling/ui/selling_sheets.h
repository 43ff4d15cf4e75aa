#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The small sheets of the selling screen.
namespace SellingSheets {

// An action sheet titled with the product's name: one action per label and "quit"; the
// index of the chosen label, none when closed.
QCoro::Task<std::optional<int>> chooseAction(QWidget* host, QString title, QStringList labels);
// The line comment: one text field, cancel and save; the typed text, none when cancelled.
QCoro::Task<std::optional<QString>> askComment(QWidget* host);

}  // namespace SellingSheets
