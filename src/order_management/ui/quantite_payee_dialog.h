#pragma once

#include "ui/form_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// How many units of a line are paid in full: a digits-only field starting at the current
// figure (else the line's quantity), "confirm" accepting 1 to the quantity and showing the
// error under the field otherwise. A tap outside does not close it.
class QuantitePayeeDialog : public FormDialog {
    Q_OBJECT
public:
    QuantitePayeeDialog(std::optional<qint64> current, qint64 quantity, const QString& product, QWidget* host = nullptr);
    // The number confirmed, none when cancelled.
    static QCoro::Task<std::optional<qint64>> ask(std::optional<qint64> current, qint64 quantity, QString product,
                                                  QWidget* host = nullptr);

    QLineEdit* field() const { return field_; }
    QLabel* error() const { return error_; }
    void confirm();
    void cancel() { close(QVariant()); }

private:
    qint64 quantity_;
    QLineEdit* field_;
    QLabel* error_;
};
