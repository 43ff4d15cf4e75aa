#pragma once

#include "customers/credit_repayment.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CashRegisterFlow;
class ToastCenter;

// The credit payments' modal and toasts on the customer list: the payment modal of the cash
// checkpoint and the view kit's toasts; a payment makes the detail, or the whole page, reload.
class ClientCreditPresenter : public CreditRepayment::Presenter {
public:
    // onPaid(renewRefreshKey); the flow may be none (no modal, nothing paid).
    ClientCreditPresenter(QWidget* host, ToastCenter& toasts, CashRegisterFlow* flow, QString shopId, QString currency,
                          std::function<void(bool)> onPaid);

    QCoro::Task<void> showPaymentModal(Modal modal, CreditRepayment::OnPay onPay) override;
    void success(QString text, QString title) override;
    void error(QString text, QString title) override;
    void paid(bool renewRefreshKey) override;

private:
    QPointer<QWidget> host_;
    ToastCenter& toasts_;
    CashRegisterFlow* flow_;
    QString shopId_;
    QString currency_;
    std::function<void(bool)> onPaid_;
};
