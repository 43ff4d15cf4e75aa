// The detail sheet's money actions: a credit payment, and a recorded payment's receipt,
// change and deletion. The flows are the state's; the screen lends them its questions.
#include "order_management/ui/commande_page.h"

#include "documents/ui/receipt_sheets.h"
#include "foundation/offline_safe.h"
#include "foundation/touch_input.h"
#include "order_management/ui/commande_payment_presenter.h"

#include <memory>

namespace {
// A hospitality shop's paid order goes on to its print dialog, once the sheet has gone.
QCoro::Task<void> runPayCredit(QPointer<CommandePage> page, std::shared_ptr<CommandePaymentPresenter> presenter, Commande order) {
    if (!page) co_return;
    // Read now, while the page is known to be alive; it may be gone once the payment has been
    // awaited.
    const bool hospitality = page->state().kind().isHospitality;
    // payerCredit works on a reference to the presenter; the shared pointer in this coroutine's
    // frame keeps it alive until the payment ends.
    QCoro::Task<bool> paying = page->state().payerCredit(std::move(order), *presenter);
    const bool paid = co_await paying;
    if (!paid || !hospitality || !page) co_return;
    // The order argument was moved into the payment above, so the one to print is read from the
    // state, and copied before the sheet closes.
    const std::optional<Commande> shown = page->state().selectedCommande();
    if (page->detailSheet()) page->detailSheet()->close();
    co_await deferOverlayPresentation(page->state().clock());
    if (page && shown) page->openPrintDialog(*shown);
}

// Deletion and edition differ only in the state call. The order and entry come by value, since the
// caller's references may be gone before the dialogs are answered.
QCoro::Task<void> runCorrection(QPointer<CommandePage> page, std::shared_ptr<CommandePaymentPresenter> presenter, Commande order,
                                docdb::Map entry, qsizetype index, bool removal) {
    if (!page) co_return;
    QCoro::Task<void> running = removal ? page->state().deletePayment(std::move(order), std::move(entry), index, *presenter)
                                        : page->state().editPayment(std::move(order), std::move(entry), index, *presenter);
    co_await running;
}
}  // namespace

// Builds a new presenter for each flow. Its closing callback holds the page weakly, so a presenter
// that outlives the page closes nothing instead of reaching a deleted sheet.
std::shared_ptr<CommandePaymentPresenter> CommandePage::paymentPresenter() {
    QPointer<CommandePage> self(this);
    return std::make_shared<CommandePaymentPresenter>(this, toasts_, state_->cashFlow(), state_->shop().id, state_->shop().devise, [self] {
        if (self && self->detailSheet_) self->detailSheet_->close();
    });
}

void CommandePage::payCredit(const Commande& order) {
    runInBackground(runPayCredit(this, paymentPresenter(), order), logBackgroundFailure(QStringLiteral("orders.payCredit")));
}

void CommandePage::printPayment(const Commande& order, const docdb::Map& entry, qsizetype index) {
    // Without print sources the tap does nothing.
    if (const auto& sources = state_->documents().sources) PaymentReceiptService::showPrintDialog(*sources, toasts_, order, entry, index, this);
}

void CommandePage::editPayment(const Commande& order, const docdb::Map& entry, qsizetype index) {
    runInBackground(runCorrection(this, paymentPresenter(), order, entry, index, false),
                    logBackgroundFailure(QStringLiteral("orders.editPayment")));
}

void CommandePage::deletePayment(const Commande& order, const docdb::Map& entry, qsizetype index) {
    runInBackground(runCorrection(this, paymentPresenter(), order, entry, index, true),
                    logBackgroundFailure(QStringLiteral("orders.deletePayment")));
}
