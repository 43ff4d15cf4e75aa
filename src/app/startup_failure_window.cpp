#include "app/startup_failure.h"

#include <QApplication>
#include <QMessageBox>

void showStartupFailure(const StartupFailure& failure, std::function<void(int)> exit) {
    // The process ends through exit(), with the failure's code, not through the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    auto* box = new QMessageBox(QMessageBox::Critical, failure.title, failure.message, QMessageBox::Close);
    box->setObjectName(QStringLiteral("startupFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const int code = failure.exitCode;
    QObject::connect(box, &QDialog::finished, box, [exit = std::move(exit), code] { exit(code); });
    box->show();
    box->raise();
    box->activateWindow();
}
