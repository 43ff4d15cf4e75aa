/*
 * Asks on which day a changed payment should be booked in the cash register, and returns that day
 * or nothing. The sheet only builds widgets and forwards input: choices go to a CashDaySheetState,
 * whose changed signal leads to refresh(), which copies all texts, colours and enabled states back
 * into the widgets. Closing with a date means confirmed, closing without a value means cancelled,
 * and the coroutine at the end translates this for the caller.
 */
#include "checkout/ui/cash_day_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/date_fields.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CashDaySheet::CashDaySheet(CashDevice device, Boutique shop, qint64 originalPaid, qint64 newPaid, QDate today, QWidget* host)
    : CheckoutSheet(host, 0.9, 560),
      state_(new CashDaySheetState(std::move(device), std::move(shop), originalPaid, newPaid, today, this)) {
    // Leaves the header's close and the two buttons as the ways to end the sheet, so a stray tap
    // outside does not count as an answer.
    setDismissible(false);
    auto* l = panelLayout();
    l->setContentsMargins(0, 0, 0, 18);
    l->setSpacing(12);
    l->addWidget(HeadingKit::sheetHandle(panel()));
    QWidget* header = HeadingKit::sheetHeader(QStringLiteral("point_of_sale"), QString(),
                                            ::tr(QStringLiteral("register_selection")), [this] { close(); }, panel());
    // The header may not grow past its natural height; spare space goes to the rest of the panel.
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    l->addWidget(header);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 0, 20, 0);
    body->setSpacing(12);
    auto* message = HeadingKit::label(::tr(QStringLiteral("register_selection_message")), CheckoutUiTheme::subtitle(14), panel());
    message->setWordWrap(true);
    body->addWidget(message);
    auto* box = new QWidget(panel());
    box->setObjectName(QStringLiteral("cashDayBox"));
    Theme::setLook(box, "paleFramed");
    auto* bl = new QVBoxLayout(box);
    bl->setContentsMargins(16, 12, 16, 12);
    bl->setSpacing(8);
    auto* row = new QHBoxLayout;
    // Labels start empty here because refresh() fills them, at the end of the constructor and
    // after each change.
    day_ = HeadingKit::label(QString(), CheckoutUiTheme::title(15), box);
    day_->setWordWrap(true);
    row->addWidget(day_, 1);
    choose_ = new QPushButton(box);
    choose_->setObjectName(QStringLiteral("cashDayChoose"));
    choose_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(choose_, "framed roomy");
    Theme::setTone(choose_, Theme::Tone::brand);
    connect(choose_, &QPushButton::clicked, this, &CashDaySheet::pickDay);
    row->addWidget(choose_);
    bl->addLayout(row);
    // The three amounts sit in a widget of their own so that they can be hidden together.
    amounts_ = new QWidget(box);
    auto* al = new QVBoxLayout(amounts_);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(4);
    original_ = HeadingKit::label(QString(), CheckoutUiTheme::subtitle(14), amounts_);
    newAmount_ = HeadingKit::label(QString(), CheckoutUiTheme::subtitle(14), amounts_);
    difference_ = HeadingKit::label(QString(), CheckoutUiTheme::title(15), amounts_);
    al->addWidget(original_);
    al->addWidget(newAmount_);
    al->addWidget(difference_);
    bl->addWidget(amounts_);
    body->addWidget(box);
    note_ = HeadingKit::label(QString(), CheckoutUiTheme::subtitle(13), panel());
    note_->setObjectName(QStringLiteral("cashDayNote"));
    note_->setWordWrap(true);
    body->addWidget(note_);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    cancel_ = new QPushButton(::tr(QStringLiteral("cancel")), panel());
    cancel_->setObjectName(QStringLiteral("cashDayCancel"));
    Theme::setLook(cancel_, "still rounder tall");
    Theme::setTone(cancel_, Theme::Tone::slate);
    // Closes without a value, which the caller receives as no day.
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
    confirm_ = new QPushButton(panel());
    confirm_->setObjectName(QStringLiteral("cashDayConfirm"));
    Theme::setLook(confirm_, "solid rounder tall heavy greysOut slateWhenOff");
    Theme::setTone(confirm_, Theme::Tone::brand);
    connect(confirm_, &QPushButton::clicked, this, [this] {
        // Checked again on the click itself, since the day is dereferenced here and must not be
        // read before the state allows confirming. The date travels as the sheet's result.
        if (state_->canConfirm()) close(QVariant(*state_->day()));
    });
    // Stretch factors 1 and 2 give the confirm button the larger share of the row.
    actions->addWidget(cancel_, 1);
    actions->addWidget(confirm_, 2);
    body->addLayout(actions);
    l->addLayout(body);

    connect(state_, &CashDaySheetState::changed, this, &CashDaySheet::refresh);
    // The signal only reports later changes, so the first display needs this call.
    refresh();
}

// Rewrites every changing widget from the state instead of tracking what changed. A new piece of
// state to show has to be added here, or it stays stale.
void CashDaySheet::refresh() {
    day_->setText(state_->dayText());
    choose_->setText(state_->chooseLabel());
    // Before a day is chosen, no amounts are shown.
    amounts_->setVisible(state_->day().has_value());
    original_->setText(state_->originalText());
    newAmount_->setText(state_->newText());
    difference_->setText(state_->differenceText());
    // Only a negative difference is shown as an error; 0 gets the success colour, as a positive
    // one does.
    Theme::setTone(difference_, state_->difference() < 0 ? Theme::Tone::error : Theme::Tone::success);
    note_->setText(state_->noteText());
    note_->setVisible(!state_->noteText().isEmpty());
    confirm_->setText(state_->confirmLabel());
    confirm_->setEnabled(state_->canConfirm());
    // Comes last because the texts and the hidden parts set above change the height the content
    // needs.
    layoutContent();
}

void CashDaySheet::pickDay() {
    // The calendar opens on the day already chosen, else on the latest allowed one, and is limited
    // to the state's first and last day.
    const QDate initial = state_->day().value_or(state_->lastDay());
    auto* dialog = new CalendarDialog(initial, false, state_->firstDay(), state_->lastDay(), this);
    dialog->setHelpText(::tr(QStringLiteral("choose_register_date")));
    dialog->onPicked([this](const QVariant& v) {
        // A result that holds no date leaves the earlier choice untouched.
        if (!v.canConvert<QDate>()) return;
        QCoro::Task<void> choose = state_->chooseDay(v.toDate());
        // Choosing a day is asynchronous and the callback cannot await it, so the task runs in the
        // background and a failure is logged. The widgets follow through the state's changed
        // signal.
        runInBackground(std::move(choose), logBackgroundFailure(QStringLiteral("cash day")));
    });
    dialog->open();
}

namespace CashDaySheetUi {
// Opens the sheet and suspends until it closes. The confirmed day comes back as a date; cancelling
// gives an invalid QVariant and hence nullopt, which callers must tell apart from a chosen day.
QCoro::Task<std::optional<QDate>> showCaisseSelectionBottomSheet(CashDevice device, Boutique shop, qint64 originalPaid,
                                                                 qint64 newPaid, QDate today, QWidget* host) {
    auto* sheet = new CashDaySheet(std::move(device), std::move(shop), originalPaid, newPaid, today, host);
    sheet->open();
    QCoro::Task<QVariant> closing = sheet->result();
    const QVariant v = co_await closing;
    if (v.isValid() && v.canConvert<QDate>()) co_return v.toDate();
    co_return std::nullopt;
}
}  // namespace CashDaySheetUi
