#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace MessageBox {

// The yes/no question awaited: true when "yes" closed it.
QCoro::Task<bool> ask(QString message, QString title, QWidget* host = nullptr);

}  // namespace MessageBox
