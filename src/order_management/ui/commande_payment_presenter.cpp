/*
 * Puts the payment flows' questions on screen and hands the answers back as awaited values. The
 * object must stay alive while one of its questions is pending, since the coroutines use its
 * members. The host is held weakly and the cash flow may be null, so a question that lacks what it
 * needs ends as if declined. The toasts do not need the host.
 */
#include "order_management/ui/commande_payment_presenter.h"

#include "checkout/cash_register_flow.h"
#include "checkout/ui/payment_modal.h"
#include "foundation/app_translations.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/theme.h"

#include <memory>

CommandePaymentPresenter::CommandePaymentPresenter(QWidget* host, ToastCenter& toasts, CashRegisterFlow* flow, QString shopId,
                                                   QString currency, std::function<void()> closeSheet)
    : host_(host), toasts_(toasts), flow_(flow), shopId_(std::move(shopId)), currency_(std::move(currency)), closeSheet_(std::move(closeSheet)) {}

QCoro::Task<std::optional<OrderPayments::Target>> CommandePaymentPresenter::askPriorOrderCashTarget(QString orderDateIso) {
    if (!flow_) co_return std::nullopt;
    co_return co_await flow_->askPriorOrderCashTarget(std::move(orderDateIso));
}

QCoro::Task<void> CommandePaymentPresenter::showPaymentModal(Modal modal, PaymentModalState::Callback onPay) {
    // An early return drops onPay uncalled.
    if (!flow_ || !host_) co_return;
    const QColor accent = modal.correction ? Theme::orange : Theme::successGreen;
    co_await PaymentModalUi::showPaymentModal(*flow_, toasts_, shopId_, currency_, modal.icon, modal.amount, std::move(onPay), accent, false,
                                              modal.subtitle, modal.title, true, host_);
}

QCoro::Task<bool> CommandePaymentPresenter::confirmDeletion(QString text) {
    if (!host_) co_return false;
    // The answer is false until the delete button sets it, so cancelling or dismissing the box
    // deletes nothing. The dialog pointer sits in a shared holder because the callback is built
    // before confirm() returns the dialog it must close.
    auto confirmed = std::make_shared<bool>(false);
    auto box = std::make_shared<QPointer<MessageBoxDialog>>();
    MessageBox::ConfirmOptions o;
    o.onCancelText = T("cancel");
    o.onConfirmText = T("delete_button");
    o.onConfirmColor = Theme::errorRed;
    *box = MessageBox::confirm(
        text,
        [confirmed, box] {
            *confirmed = true;
            if (*box) (*box)->close();
        },
        T("confirm_deletion"), o, host_);
    (*box)->setObjectName(QStringLiteral("paymentDeletionDialog"));
    // Awaiting result() holds the answer back until the dialog has finished; without a dialog it
    // stays false.
    if (QPointer<MessageBoxDialog> dialog = *box) {
        auto closing = dialog->result();
        co_await closing;
    }
    co_return *confirmed;
}

void CommandePaymentPresenter::success(QString text, QString title) { MakeForm::successMessage(toasts_, text, title); }
void CommandePaymentPresenter::error(QString text, QString title) { MakeForm::errorMessage(toasts_, text, title); }

void CommandePaymentPresenter::closeDetailSheet() {
    if (closeSheet_) closeSheet_();
}
