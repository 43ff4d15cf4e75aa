/*
 * Forwards what the credit repayment asks for to the user interface: the amount goes to the shared
 * payment modal, messages go to the toasts, and a finished payment goes back to the page through
 * the callback given at construction.
 */
#include "customers/ui/client_credit_presenter.h"

#include "checkout/ui/payment_modal.h"
#include "ui/make_form.h"
#include "ui/theme.h"

ClientCreditPresenter::ClientCreditPresenter(QWidget* host, ToastCenter& toasts, CashRegisterFlow* flow, QString shopId,
                                             QString currency, std::function<void(bool)> onPaid)
    : host_(host), toasts_(toasts), flow_(flow), shopId_(std::move(shopId)), currency_(std::move(currency)), onPaid_(std::move(onPaid)) {}

QCoro::Task<void> ClientCreditPresenter::showPaymentModal(Modal modal, CreditRepayment::OnPay onPay) {
    // The host is a QPointer and reads null once its widget is destroyed. Without a host or a flow
    // the coroutine ends before onPay is handed on, so nothing is paid.
    if (!flow_ || !host_) co_return;
    co_await PaymentModalUi::showPaymentModal(*flow_, toasts_, shopId_, currency_, QStringLiteral("payments"), modal.amount, std::move(onPay),
                                              Theme::successGreen, modal.exactAmount, modal.subtitle, modal.title,
                                              modal.amountInput, host_);
}

void ClientCreditPresenter::success(QString text, QString title) { MakeForm::successMessage(toasts_, text, title); }
void ClientCreditPresenter::error(QString text, QString title) { MakeForm::errorMessage(toasts_, text, title); }

void ClientCreditPresenter::paid(bool renewRefreshKey) {
    if (onPaid_ && host_) onPaid_(renewRefreshKey);
}
