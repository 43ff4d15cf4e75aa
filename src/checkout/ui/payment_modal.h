#pragma once

#include "checkout/payment_modal_state.h"
#include "ui/checkout_sheet.h"

#include <QColor>
#include <QMap>

#include <QCoro/QCoroTask>

class DorvikNumpad;
class FormState;
class QLabel;
class QLineEdit;
class QPushButton;
class ToastCenter;

// One payment of an existing amount: the keypad, the five methods and the pay button. The
// caller's callback records the payment; the modal writes nothing.
class PaymentModal : public CheckoutSheet {
    Q_OBJECT
public:
    struct Look {
        QString icon;
        QColor accent;
        QString title;
        QString subtitle;
    };
    PaymentModal(CashRegisterFlow& flow, ToastCenter& toasts, PaymentModalState::Args args, Look look, QWidget* host = nullptr);
    PaymentModalState& state() { return *state_; }

    QLabel* preview() const { return preview_; }
    QLineEdit* directField() const { return direct_; }      // none on a phone or without input
    DorvikNumpad* numpad() const { return numpad_; }         // none without input
    QWidget* chequeField() const { return chequeBox_; }
    QLineEdit* chequeEdit() const { return cheque_; }
    QPushButton* payButton() const { return pay_; }
    QPushButton* methodTile(const QString& method) const { return tiles_.value(method); }
    void pay();

private:
    void refresh();
    PaymentModalState* state_;
    ToastCenter& toasts_;
    Look look_;
    FormState* form_;
    QLabel* preview_ = nullptr;
    QLineEdit* direct_ = nullptr;
    DorvikNumpad* numpad_ = nullptr;
    QWidget* chequeBox_ = nullptr;
    QLineEdit* cheque_ = nullptr;
    QPushButton* pay_ = nullptr;
    QMap<QString, QPushButton*> tiles_;
    int tileSide_ = 70;
};

namespace PaymentModalUi {
// Completes when the modal has closed: after a payment, by "Quitter" or by a dismissal.
QCoro::Task<void> showPaymentModal(CashRegisterFlow& flow, ToastCenter& toasts, QString shopId, QString currency, QString icon, qint64 amount,
                                   PaymentModalState::Callback onPay, QColor accent, bool exactAmount, QString subtitle,
                                   QString title, bool showAmountInput = true, QWidget* host = nullptr);
}  // namespace PaymentModalUi
