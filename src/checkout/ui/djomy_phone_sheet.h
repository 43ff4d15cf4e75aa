#pragma once

#include "checkout/djomy_wait_state.h"
#include "ui/checkout_sheet.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The payer's mobile number: neither a tap outside nor a drag closes it; it closes with the
// trimmed number once it is a valid one, or with nothing (close button, cancel).
class DjomyPhoneSheet : public CheckoutSheet {
    Q_OBJECT
public:
    DjomyPhoneSheet(qint64 amount, const QString& devise, const QString& image, const QString& nom,
                    QWidget* host = nullptr);
    QLineEdit* field() const { return field_; }
    QLabel* errorLabel() const { return error_; }
    void submit();

    // Completes with the number, or none.
    static QCoro::Task<std::optional<QString>> show(qint64 amount, QString devise, QString image, QString nom,
                                                    QWidget* host);

private:
    void showError();

    DjomyPhoneSheetState state_;
    QLineEdit* field_;
    QLabel* error_;
};
