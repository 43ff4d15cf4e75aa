/*
 * Puts the questions of a sale's save to the user and hands back each answer as a task to await.
 * ask() carries the plain confirmations and pickDay() the calendar; the class methods supply their
 * texts and limits, or pass the question on to the order dialogs and the cash-day sheet. The host
 * window is held weakly, and both helpers answer no or none when it is already gone.
 */
#include "checkout/ui/checkout_questions.h"

#include "checkout/ui/cash_day_sheet.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "orders/ui/order_dialogs.h"
#include "ui/date_fields.h"
#include "ui/message_box_dialog.h"
#include "ui/theme.h"
#include "ui/time_dialog.h"

#include <memory>

namespace CheckoutDialogs {

QCoro::Task<bool> ask(QPointer<QWidget> host, QString title, QString message, QString confirmText, QString cancelText) {
    if (!host) co_return false;
    // Shared with the confirm callback. It starts false and only that callback sets it, so
    // cancelling or closing the dialog in another way counts as no.
    auto yes = std::make_shared<bool>(false);
    MessageBox::ConfirmOptions o;
    o.onConfirmText = confirmText;
    o.onCancelText = cancelText;
    o.onConfirmColor = Theme::brand;
    // A shared holder, because the callback has to be built before confirm() returns the dialog it
    // must close.
    auto dialog = std::make_shared<QPointer<MessageBoxDialog>>();
    *dialog = MessageBox::confirm(
        message,
        [yes, dialog] {
            *yes = true;
            if (*dialog) (*dialog)->close();
        },
        title, o, host);
    QPointer<MessageBoxDialog> held = *dialog;
    // Waits only for a dialog that is still open; otherwise the answer is read straight away.
    if (held && held->isOpen()) {
        QCoro::Task<QVariant> closed = held->result();
        co_await closed;
    }
    co_return *yes;
}

QCoro::Task<std::optional<QDate>> pickDay(QPointer<QWidget> host, QDate initial, QDate first, QDate last, QString help) {
    if (!host) co_return std::nullopt;
    auto* calendar = new CalendarDialog(initial, false, first, last, host);
    calendar->setHelpText(help);
    calendar->open();
    QCoro::Task<QVariant> picked = calendar->result();
    const QVariant day = co_await picked;
    // A calendar closed without a choice does not yield a QDate, so the type tells a picked day
    // from a cancelled one.
    if (day.typeId() != QMetaType::QDate) co_return std::nullopt;
    co_return day.toDate();
}

}  // namespace CheckoutDialogs

QCoro::Task<std::optional<QDateTime>> WindowCheckoutQuestions::askDeliveryMoment() {
    // Read once, so the first day, the limit of 365 days ahead and the proposed time all stem from
    // the same moment, even if midnight passes while a dialog is open.
    const QDateTime now = device_.now();
    QCoro::Task<std::optional<QDate>> pick = CheckoutDialogs::pickDay(host_, now.date(), now.date(), now.date().addDays(365), T("delivery_date"));
    const std::optional<QDate> day = co_await pick;
    // The window may have been destroyed while the calendar was showing, so it is tested again
    // before it hosts the clock. Cancelling either step drops the whole answer.
    if (!day || !host_) co_return std::nullopt;
    auto* clock = new TimeDialog(now.time(), T("delivery_time"), host_);
    clock->open();
    QCoro::Task<QVariant> chosen = clock->result();
    const QVariant time = co_await chosen;
    if (time.typeId() != QMetaType::QTime) co_return std::nullopt;
    co_return QDateTime(*day, time.toTime());
}

QCoro::Task<std::optional<QDateTime>> WindowCheckoutQuestions::askPickupMoment() {
    QCoro::Task<std::optional<QDateTime>> pick = OrderDialogs::pickDateRecuperationPrevue(host_, device_.now().date());
    co_return co_await pick;
}

QCoro::Task<bool> WindowCheckoutQuestions::confirmUnpaid() {
    QCoro::Task<bool> q = CheckoutDialogs::ask(host_, T("unpaid_order"), T("unpaid_order_warning"), T("continue"), T("quit"));
    co_return co_await q;
}

QCoro::Task<bool> WindowCheckoutQuestions::confirmClientChangedCreateNew(QString numero, bool proformat) {
    QCoro::Task<bool> q = OrderDialogs::confirmClientChangedCreateNew(numero, proformat, host_);
    co_return co_await q;
}

QCoro::Task<bool> WindowCheckoutQuestions::confirmWithoutPaymentNorClient() {
    QCoro::Task<bool> q = CheckoutDialogs::ask(host_, T("order_without_payment"), T("order_without_payment_warning"),
                                               T("continue").toUpper(), T("cancel"));
    co_return co_await q;
}

QCoro::Task<std::optional<QDate>> WindowCheckoutQuestions::askReminderDate(QDate first, QDate last) {
    // The calendar starts on the earliest day allowed, not on today.
    QCoro::Task<std::optional<QDate>> pick = CheckoutDialogs::pickDay(host_, first, first, last, T("choose_reminder_date"));
    co_return co_await pick;
}

QCoro::Task<bool> WindowCheckoutQuestions::confirmNoReminderDate() {
    QCoro::Task<bool> q = CheckoutDialogs::ask(host_, T("missing_reminder_date"), T("no_reminder_date_selected"), T("continue"), T("cancel"));
    co_return co_await q;
}

QCoro::Task<std::optional<QDate>> WindowCheckoutQuestions::askCashDay(qint64 originalPaid, qint64 newPaid) {
    QCoro::Task<std::optional<QDate>> sheet =
        CashDaySheetUi::showCaisseSelectionBottomSheet(device_, shop_, originalPaid, newPaid, device_.now().date(), host_);
    co_return co_await sheet;
}

QCoro::Task<bool> WindowCheckoutQuestions::confirmWithoutPendingMobileMoney(int count) {
    const QString message = CountText::tr(QStringLiteral("pending_mobile_money_save_anyway"), count);
    QCoro::Task<bool> q = CheckoutDialogs::ask(host_, T("pending"), message, T("continue"), T("cancel"));
    co_return co_await q;
}
