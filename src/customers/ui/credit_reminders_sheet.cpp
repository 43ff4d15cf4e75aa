/*
 * Shows the reminders of a state object as a list of painted cards and sends each tap on a card
 * back to that state. The state's changed signal drives which of three stacked pages is visible:
 * spinner, empty message or list. A postponement or a move to a picked day runs as a background
 * task whose outcome becomes a toast, while hiding a card calls the state directly and shows none.
 * Work that can finish late holds the sheet through a QPointer, since the sheet may be destroyed
 * before the answer comes.
 */
#include "customers/ui/credit_reminders_sheet.h"

#include "customers/client_page_state.h"
#include "customers/credit_reminders_state.h"
#include "customers/ui/reminder_card_delegate.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/date_fields.h"
#include "ui/heading_kit.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QCalendarWidget>
#include <QListView>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The toast of a move, unless the sheet has gone meanwhile.
QCoro::Task<void> report(QPointer<CreditRemindersSheet> sheet, ToastCenter& toasts, QCoro::Task<CreditRemindersState::Outcome> moving) {
    // The sheet is tested after the await, not before, because it can be destroyed during the
    // suspension. The move itself is awaited to its end in either case.
    const CreditRemindersState::Outcome out = co_await std::move(moving);
    if (!sheet) co_return;
    if (out.ok) MakeForm::successMessage(toasts, out.message, out.title);
    else MakeForm::errorMessage(toasts, out.message, out.title);
}
}  // namespace

// Builds the three pages, then wires the signals, and calls follow() last. That order matters:
// follow() reads the stack and all three pages, so each must exist before the first call.
CreditRemindersSheet::CreditRemindersSheet(ClientPageState& page, ToastCenter& toasts, QWidget* host)
    : BottomSheet(host, 0.7, Height::Exact), state_(page.makeReminders(this)), toasts_(toasts) {
    setObjectName(QStringLiteral("creditRemindersSheet"));
    setDismissible(false);
    setDragRange(0.5, 0.95);
    auto* l = panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    QPointer<CreditRemindersSheet> self(this);
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("notifications"), T("orders_with_reminder_today"), T("credit_reminders"),
                                         [self] {
                                             if (self) self->close();
                                         }));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("creditRemindersBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(body, "paleBody");
    stack_ = new QStackedLayout(body);

    loading_ = new QWidget;
    auto* ll = new QVBoxLayout(loading_);
    ll->addStretch(1);
    ll->addWidget(new Spinner(32, 3, Theme::brand), 0, Qt::AlignHCenter);
    ll->addStretch(1);
    stack_->addWidget(loading_);

    empty_ = ModulePageUi::emptyState(QStringLiteral("notifications"), T("no_reminder_today"));
    empty_->setObjectName(QStringLiteral("creditRemindersEmpty"));
    stack_->addWidget(empty_);

    list_ = ListPageViews::plainList(QStringLiteral("creditRemindersList"), true);
    // A card without a phone is a line shorter.
    list_->setUniformItemSizes(false);
    list_->setModel(state_->model());
    cards_ = new ReminderCardDelegate(*state_->model(), page.shop().devise, list_);
    list_->setItemDelegate(cards_);
    listArea_ = new QWidget;
    auto* al = new QVBoxLayout(listArea_);
    al->setContentsMargins(16, 12, 16, 4);
    al->addWidget(list_);
    stack_->addWidget(listArea_);
    l->addWidget(body, 1);

    // Translates the button hit on a card into an action on its order id: one day for tomorrow,
    // seven for the week button, and the date picker for the remaining one.
    connect(cards_, &ReminderCardDelegate::tapped, this, [this](const QString& id, ReminderCardDelegate::Hit hit) {
        using H = ReminderCardDelegate::Hit;
        if (hit == H::ignore) state_->ignoreToday(id);
        else if (hit == H::tomorrow) postpone(id, 1);
        else if (hit == H::sevenDays) postpone(id, 7);
        else openDatePicker(id);
    });
    connect(state_, &CreditRemindersState::changed, this, [this] { follow(); });
    // Closing the sheet also closes the state, whichever way the sheet was closed.
    onClosed([this](const QVariant&) { state_->close(); });
    // The signal covers only later changes, so the page matching the present state is chosen once
    // by hand.
    follow();
}

// Loading is tested before the row count: a model that is still empty while loading shows the
// spinner rather than the message that there is no reminder.
void CreditRemindersSheet::follow() {
    if (state_->loading()) stack_->setCurrentWidget(loading_);
    else if (state_->model()->rowCount() == 0) stack_->setCurrentWidget(empty_);
    else stack_->setCurrentWidget(listArea_);
}

// The task gets the sheet as a QPointer built from this, so it may outlive the sheet. Failures
// that escape it as exceptions go to the log handler, whereas a refused move is an outcome and
// gives an error toast.
void CreditRemindersSheet::postpone(const QString& orderId, int days) {
    runInBackground(report(this, toasts_, state_->postpone(orderId, days)), logBackgroundFailure(QStringLiteral("reminder postpone")));
}

void CreditRemindersSheet::moveTo(const QString& orderId, const QDate& day) {
    runInBackground(report(this, toasts_, state_->moveTo(orderId, day)), logBackgroundFailure(QStringLiteral("reminder move")));
}

// Opens the picker within the bounds given by the state and returns at once; the move starts
// later, from the picked callback.
QWidget* CreditRemindersSheet::openDatePicker(const QString& orderId) {
    const CreditReminders::PickerDays days = state_->pickerDays();
    auto* dlg = new CalendarDialog(days.initial, false, days.first, days.last, this);
    dlg->setObjectName(QStringLiteral("reminderDatePicker"));
    // The picker is French whatever the screen's language, as the reminder texts it leads to.
    dlg->calendar()->setLocale(QLocale(QLocale::French, QLocale::France));
    QPointer<CreditRemindersSheet> self(this);
    dlg->onPicked([self, orderId](const QVariant& v) {
        // A result that holds no valid date moves nothing, and neither does one that arrives after
        // the sheet has gone.
        if (self && v.toDate().isValid()) self->moveTo(orderId, v.toDate());
    });
    dlg->open();
    return dlg;
}
