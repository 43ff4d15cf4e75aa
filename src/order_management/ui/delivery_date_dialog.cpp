/*
 * Asks for a day and a time and gives them back as one QDateTime, to the minute. The two buttons
 * open pickers as background coroutines; each writes its result to chosenDay_ or chosenTime_ and
 * calls refresh to show it. confirm joins the two fields and closes the dialog with the value,
 * cancel closes it with an empty QVariant, and ask translates either into an optional.
 */
#include "order_management/ui/delivery_date_dialog.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/checkout_ui_theme.h"
#include "ui/date_fields.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/marked_button.h"
#include "ui/theme.h"
#include "ui/time_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The starting time is cut to the minute: 14:35:42 becomes 14:35. now_ is kept as well because the
// calendar's last day is counted from it, not from the day chosen.
DeliveryDateDialog::DeliveryDateDialog(QDateTime now, QWidget* host)
    : FormDialog(host, 420, 0.7), now_(now), chosenDay_(now.date()), chosenTime_(QTime(now.time().hour(), now.time().minute())) {
    setObjectName(QStringLiteral("deliveryDateDialog"));
    QVBoxLayout* l = cardLayout();
    l->setContentsMargins(20, 20, 20, 16);
    l->setSpacing(12);
    l->addWidget(HeadingKit::label(T("delivery_date"), HeadingKit::heading(18), card()));
    QLabel* text = HeadingKit::label(T("select_delivery_datetime"), HeadingKit::body(), card());
    text->setWordWrap(true);
    l->addWidget(text);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Their icons kept apart from the day and the time by the theme's spacing.
    day_ = new MarkedButton(Icons::icon(QStringLiteral("event"), Theme::brand, 18), QString(), card());
    day_->setObjectName(QStringLiteral("deliveryDay"));
    time_ = new MarkedButton(Icons::icon(QStringLiteral("schedule"), Theme::brand, 18), QString(), card());
    time_->setObjectName(QStringLiteral("deliveryTime"));
    for (QPushButton* b : {day_, time_}) {
        b->setMinimumHeight(44);
        b->setCursor(Qt::PointingHandCursor);
        Theme::setLook(b, "outlined");
        row->addWidget(b, 1);
    }
    l->addLayout(row);
    connect(day_, &QPushButton::clicked, this, [this] { runInBackground(pickDay(), logBackgroundFailure(QStringLiteral("delivery.day"))); });
    connect(time_, &QPushButton::clicked, this, [this] { runInBackground(pickTime(), logBackgroundFailure(QStringLiteral("delivery.time"))); });
    QWidget* actions = CheckoutUiTheme::sheetActions(T("cancel"), [this] { close(QVariant()); }, [this] { confirm(); }, T("confirm"),
                                                     {.compact = true});
    // The card's layout already has its margins, so the action row's own are dropped to line up
    // with the rest.
    actions->layout()->setContentsMargins(0, 0, 0, 0);
    l->addWidget(actions);
    // The day and time buttons were made with empty text; this fills them in.
    refresh();
}

void DeliveryDateDialog::refresh() {
    day_->setText(chosenDay_.toString(QStringLiteral("dd/MM/yyyy")));
    time_->setText(chosenTime_.toString(QStringLiteral("HH:mm")));
}

QCoro::Task<void> DeliveryDateDialog::pickDay() {
    // The dialog may be destroyed while the picker is open. After the co_await, members are
    // reached through this guarded pointer alone, as the coroutine's this could be dangling by
    // then.
    QPointer<DeliveryDateDialog> self(this);
    // The range ends 30 days after now_: opened on 10 March, the last day offered is 9 April.
    auto* calendar = new CalendarDialog(chosenDay_, false, DateBounds::first, now_.date().addDays(30), parentWidget());
    calendar->open();
    const QVariant picked = co_await calendar->result();
    // A cancelled picker keeps the day chosen before.
    if (self && picked.canConvert<QDate>() && picked.toDate().isValid()) {
        self->chosenDay_ = picked.toDate();
        self->refresh();
    }
}

QCoro::Task<void> DeliveryDateDialog::pickTime() {
    QPointer<DeliveryDateDialog> self(this);
    auto* dialog = new TimeDialog(chosenTime_, QString(), parentWidget());
    dialog->open();
    const QVariant picked = co_await dialog->result();
    // An empty answer, as from a cancelled picker, leaves the former time in place.
    if (self && picked.isValid() && picked.canConvert<QTime>()) {
        self->chosenTime_ = picked.toTime();
        self->refresh();
    }
}

void DeliveryDateDialog::confirm() {
    // Built again from hour and minute, so seconds in a picked time do not reach the result. The
    // QDateTime is in local time.
    close(QVariant(QDateTime(chosenDay_, QTime(chosenTime_.hour(), chosenTime_.minute()))));
}

QCoro::Task<std::optional<QDateTime>> DeliveryDateDialog::ask(QDateTime now, QWidget* host) {
    auto* dialog = new DeliveryDateDialog(now, host);
    dialog->open();
    const QVariant answer = co_await dialog->result();
    // The first test catches cancel's empty QVariant, the second an answer that does not hold a
    // usable date and time.
    if (!answer.isValid() || !answer.toDateTime().isValid()) co_return std::nullopt;
    co_return answer.toDateTime();
}
