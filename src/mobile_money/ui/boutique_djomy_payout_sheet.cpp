/*
 * Builds the payout form and the bottom sheet around it, and sends the request. Typing goes into
 * the state object, whose changed signal leads to refresh, which sets what is enabled, the notice
 * and the error line. The confirm button starts submit, and a message coming back from the state
 * is emitted as sent, which closes the sheet and then tells the caller. The form turns from a
 * column into a row when it is wide enough.
 */
#include "mobile_money/ui/boutique_djomy_payout_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "mobile_money/boutique_djomy_payouts_page_state.h"
#include "ui/bottom_sheet.h"
#include "ui/field_box.h"
#include "ui/heading_kit.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// The label is given to the form decoration here and again to the FieldBox that the caller puts
// round the field.
QLineEdit* field(const QString& name, const QString& label, const QString& text, bool readOnly) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    MakeForm::formDecoration(e, label);
    e->setText(text);
    e->setReadOnly(readOnly);
    return e;
}
}  // namespace

BottomSheet* BoutiqueDjomyPayoutSheet::open(QWidget* host, BoutiqueDjomyPayoutSheetState* state,
                                            std::function<void(const QString&)> onSent) {
    auto* sheet = new BottomSheet(host, 0.9, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("djomyPayoutSheet"));
    // Above kRowWidth, so that the row form can be reached; a cap below 900 would keep the fields
    // stacked on every screen.
    sheet->setMaxPanelWidth(1100);
    // The sheet takes ownership of the state, which is deleted with it. The caller must not delete
    // it or keep using it after the sheet has gone.
    state->setParent(sheet);
    auto* form = new BoutiqueDjomyPayoutSheet(state);
    sheet->panelLayout()->addWidget(HeadingKit::sheetHandle());
    sheet->panelLayout()->addWidget(form);
    QPointer<BottomSheet> self(sheet);
    // The sheet is the context object, so the connection ends with it. Closing is asked for first
    // and onSent runs after, with its own copy of the callback.
    connect(form, &BoutiqueDjomyPayoutSheet::sent, sheet, [self, onSent](const QString& message) {
        if (self) self->close(true);
        if (onSent) onSent(message);
    });
    sheet->open();
    return sheet;
}

BoutiqueDjomyPayoutSheet::BoutiqueDjomyPayoutSheet(BoutiqueDjomyPayoutSheetState* state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("djomyPayoutForm"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(20, 4, 20, 20);
    l->setSpacing(12);
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(HeadingKit::label(T("boutique_djomy_payout"), HeadingKit::heading(18)));
    auto* lead = new QLabel(T("boutique_djomy_payout_lead"));
    lead->setWordWrap(true);
    Theme::setText(lead, 13, 500, Theme::Tone::slate);
    titles->addWidget(lead);
    head->addLayout(titles, 1);
    auto* available = new QVBoxLayout;
    available->setSpacing(2);
    auto* availableLabel = new QLabel(T("boutique_djomy_stat_available"));
    availableLabel->setAlignment(Qt::AlignRight);
    Theme::setText(availableLabel, 12, 600, Theme::Tone::slate);
    available->addWidget(availableLabel);
    // Read once when the form is built; refresh does not update the amount available.
    auto* limit = new QLabel(Money::moneyFormat(docdb::Value(state_->limit()), state_->currency()));
    limit->setObjectName(QStringLiteral("djomyPayoutLimit"));
    limit->setAlignment(Qt::AlignRight);
    limit->setFont(Theme::font(18, 800));
    Theme::setTone(limit, Theme::Tone::brand);
    available->addWidget(limit);
    head->addLayout(available);
    l->addLayout(head);

    notice_ = new QLabel;
    notice_->setObjectName(QStringLiteral("djomyPayoutBlocked"));
    notice_->setWordWrap(true);
    Theme::setLook(notice_, "hintBox");
    Theme::setTone(notice_, Theme::Tone::warning);
    l->addWidget(notice_);

    fields_ = new QBoxLayout(QBoxLayout::TopToBottom);
    fields_->setSpacing(12);
    // The four boxes have a stretch of 1 and the button has none. In a row 900 wide, the margins
    // leave 860; four gaps of 12 and the button's 220 leave 592, or about 148 for each box if its
    // minimum allows.
    fields_->addWidget(new FieldBox(T("boutique_djomy_beneficiary"),
                                    field(QStringLiteral("beneficiary"), T("boutique_djomy_beneficiary"), state_->shopName(), true)),
                       1);
    const QString amountLabel =
        AppTranslations::trParams(QStringLiteral("boutique_djomy_amount"), {{QStringLiteral("devise"), state_->currency()}});
    amount_ = field(QStringLiteral("amount"), amountLabel, QString(), false);
    amount_->setInputMethodHints(Qt::ImhDigitsOnly);
    // textEdited fires for the user's typing but not for setText, so writing the state's text back
    // does not call this again. The field thus shows what the state made of the input, not the raw
    // keys. The cursor goes to the end, even after an edit in the middle.
    connect(amount_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        state_->editAmount(typed);
        amount_->setText(state_->amountText());
        amount_->setCursorPosition(int(amount_->text().size()));
    });
    fields_->addWidget(new FieldBox(amountLabel, amount_), 1);
    phone_ = field(QStringLiteral("phone"), T("boutique_djomy_phone"), QString(), false);
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // textChanged also fires when the text is set by code, so the state follows the field either
    // way. Unlike the amount, the number is not written back.
    connect(phone_, &QLineEdit::textChanged, this, [this](const QString& t) { state_->phone = t; });
    fields_->addWidget(new FieldBox(T("boutique_djomy_phone"), phone_), 1);
    fields_->addWidget(new FieldBox(T("boutique_djomy_provider"),
                                    field(QStringLiteral("provider"), T("boutique_djomy_provider"), QStringLiteral("Orange Money"), true)),
                       1);
    confirm_ = new QPushButton(T("boutique_djomy_payout_confirm"));
    confirm_->setObjectName(QStringLiteral("djomyPayoutConfirm"));
    confirm_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(confirm_, "primary");
    connect(confirm_, &QPushButton::clicked, this, &BoutiqueDjomyPayoutSheet::submit);
    fields_->addWidget(confirm_);
    l->addLayout(fields_);

    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("djomyPayoutError"));
    error_->setWordWrap(true);
    Theme::setText(error_, 13, 600, Theme::Tone::error);
    l->addWidget(error_);

    connect(state_, &BoutiqueDjomyPayoutSheetState::changed, this, &BoutiqueDjomyPayoutSheet::refresh);
    // Sets the first look, as no change has been signalled yet; it needs the widgets above to
    // exist.
    refresh();
}

void BoutiqueDjomyPayoutSheet::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Measured on the form itself, not on the window: 899 gives a column, 900 a row.
    const bool row = width() >= kRowWidth;
    fields_->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (row) {
        // Fixes both the minimum and the maximum at 220, which is why the column case has to
        // release both before the button can fill the width again.
        confirm_->setFixedWidth(220);
    } else {
        confirm_->setMinimumWidth(0);
        confirm_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

// Sets all that depends on the state apart from the field texts, so what the user has typed is
// left alone.
void BoutiqueDjomyPayoutSheet::refresh() {
    const std::optional<QString> notice = state_->blockedNotice();
    notice_->setVisible(notice.has_value());
    // The hidden label is emptied too, so no old notice stays in it.
    notice_->setText(notice.value_or(QString()));
    amount_->setEnabled(state_->fieldsEnabled());
    phone_->setEnabled(state_->fieldsEnabled());
    confirm_->setEnabled(state_->confirmEnabled());
    // The button's text tells a running request from a button that is merely disabled.
    confirm_->setText(state_->submitting() ? T("loading") : T("boutique_djomy_payout_confirm"));
    const QString line = state_->errorLine();
    error_->setText(line);
    error_->setVisible(!line.isEmpty());
}

// Starts the request and returns at once; the result comes back through the sent signal.
void BoutiqueDjomyPayoutSheet::submit() {
    QPointer<BoutiqueDjomyPayoutSheet> self(this);
    // The lambda captures nothing and takes the pointer as a parameter, which is copied into the
    // coroutine. A capture would live in the lambda object, which is gone when submit returns
    // while the coroutine may still be waiting.
    auto run = [](QPointer<BoutiqueDjomyPayoutSheet> s) -> QCoro::Task<void> {
        if (!s) co_return;
        auto submitting = s->state_->submit();
        const std::optional<QString> message = co_await submitting;
        // The form may have been destroyed during the wait, so the pointer is tested again.
        // Without a message nothing is emitted, so this path does not close the sheet.
        if (s && message) emit s->sent(*message);
    };
    runInBackground(run(self), logBackgroundFailure(QStringLiteral("djomy payout")));
}
