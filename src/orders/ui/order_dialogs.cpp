/*
 * Asks the user two questions through dialogs and returns the answers as coroutine results. The
 * pickup moment comes from a calendar followed by a clock, and leaving either one yields no value.
 * The other question decides between creating a new order and updating the existing one. Both
 * suspend while a dialog is open, so widgets may be gone when they resume.
 */
#include "orders/ui/order_dialogs.h"

#include "foundation/app_translations.h"
#include "orders/boutique_pressing.h"
#include "ui/date_fields.h"
#include "ui/message_box_dialog.h"
#include "ui/theme.h"
#include "ui/time_dialog.h"

#include <memory>

namespace OrderDialogs {

// The arguments are taken by value because they must survive the suspensions.
QCoro::Task<std::optional<QDateTime>> pickDateRecuperationPrevue(QPointer<QWidget> context, QDate today) {
    if (!context) co_return std::nullopt;
    const QDate last = today.addDays(BoutiquePressing::pickupDaysAhead);
    auto* calendar = new CalendarDialog(today, false, today, last, context);
    calendar->setHelpText(tr(QStringLiteral("pressing_pickup_date")));
    calendar->open();
    const QVariant day = co_await calendar->result();
    // The context is checked again after the wait; a result that is not a date means nothing was
    // picked.
    if (!context || day.typeId() != QMetaType::QDate) co_return std::nullopt;

    auto* clock = new TimeDialog(QTime(BoutiquePressing::pickupHour, 0), tr(QStringLiteral("pressing_pickup_time")), context);
    clock->open();
    const QVariant time = co_await clock->result();
    if (!context || time.typeId() != QMetaType::QTime) co_return std::nullopt;
    co_return BoutiquePressing::pickupMoment(day.toDate(), time.toTime());
}

QCoro::Task<bool> confirmClientChangedCreateNew(QString numero, bool proformat, QPointer<QWidget> host) {
    const auto createNew = std::make_shared<bool>(false);
    MessageBox::ConfirmOptions options;
    options.onCancelText = tr(QStringLiteral("update_existing"));
    options.onConfirmText = tr(QStringLiteral("create_as_new"));
    options.onConfirmColor = Theme::successGreen;
    const QString message = trParams(QStringLiteral("editing_client_changed_message"),
                                     {{QStringLiteral("number"), numero},
                                      {QStringLiteral("type"), tr(proformat ? QStringLiteral("proforma_label")
                                                                            : QStringLiteral("invoice_label"))}});
    // The confirm callback needs the dialog, which exists only once confirm() returns, so it reads
    // it through this shared slot.
    const auto dialog = std::make_shared<QPointer<MessageBoxDialog>>();
    *dialog = MessageBox::confirm(
        message,
        [createNew, dialog] {
            *createNew = true;
            if (*dialog) (*dialog)->close();
        },
        tr(QStringLiteral("editing_client_changed_title")), options, host);
    co_await (*dialog)->result();
    // Still false unless the confirm button was pressed, so dismissing the dialog gives the same
    // answer as choosing to update.
    co_return *createNew;
}

}  // namespace OrderDialogs
