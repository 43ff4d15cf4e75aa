#pragma once

#include "order_management/order_payments.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CashRegisterFlow;
class ToastCenter;

// The order payments' questions and answers on the order screen: the cash-day dialog and the
// payment modal of the cash checkpoint, the deletion's question and the toasts.
class CommandePaymentPresenter : public OrderPayments::Presenter {
public:
    // host: the screen; closeSheet closes its detail sheet. The flow may be none (nothing paid).
    CommandePaymentPresenter(QWidget* host, ToastCenter& toasts, CashRegisterFlow* flow, QString shopId, QString currency,
                             std::function<void()> closeSheet);

    QCoro::Task<std::optional<OrderPayments::Target>> askPriorOrderCashTarget(QString orderDateIso) override;
    QCoro::Task<void> showPaymentModal(Modal modal, PaymentModalState::Callback onPay) override;
    QCoro::Task<bool> confirmDeletion(QString text) override;
    void success(QString text, QString title) override;
    void error(QString text, QString title) override;
    void closeDetailSheet() override;
    bool shown() const override { return !host_.isNull(); }

private:
    QPointer<QWidget> host_;
    ToastCenter& toasts_;
    CashRegisterFlow* flow_;
    QString shopId_;
    QString currency_;
    std::function<void()> closeSheet_;
};
