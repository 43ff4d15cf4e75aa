#pragma once

#include "ui/modal_overlay.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// Modal alert dialogs. A tap outside never closes them; each action does only what it is
// given — a confirm action that does not close the dialog leaves it open (it closes it with
// ModalOverlay::closeTop() or MessageBoxDialog::close()).
class MessageBoxDialog : public ModalOverlay {
    Q_OBJECT
public:
    MessageBoxDialog(const QString& title, const QString& message, QWidget* host = nullptr);
    QPushButton* addAction(const QString& text, const QColor& color, std::function<void()> action);
    QWidget* card() const { return card_; }

protected:
    void layoutContent() override;
    bool onScrim(const QPoint&) const override { return false; }
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* card_;
    QWidget* actions_;
};

namespace MessageBox {

struct ConfirmOptions {
    std::function<void()> onCancel;  // default: close the dialog
    QString onCancelText;            // default: "no"
    QColor onConfirmColor = QColor(0xF4, 0x43, 0x36);
    QString onConfirmText;           // default: "yes"
};

// Opens the yes/no dialog; the task completes when it closes.
MessageBoxDialog* confirm(const QString& message, std::function<void()> onConfirm, const QString& title,
                          ConfirmOptions options = {}, QWidget* host = nullptr);
MessageBoxDialog* info(const QString& message, const QString& title, std::function<void()> onPressed = {},
                       QWidget* host = nullptr);

}  // namespace MessageBox
