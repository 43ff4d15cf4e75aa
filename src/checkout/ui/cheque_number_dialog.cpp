/*
 * Asks for a cheque number on a centred card and hands the answer back through a coroutine. Both
 * buttons close the overlay with a string, and Enter in the field goes through the confirm button.
 * The prompt function opens the dialog and suspends until its result arrives; the checkout's
 * prompt override forwards to it with the window it holds.
 */
#include "checkout/ui/cheque_number_dialog.h"

#include "ui/checkout_ui_theme.h"
#include "foundation/app_translations.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ChequeNumberDialog::ChequeNumberDialog(QWidget* host) : ModalOverlay(host) {
    setDismissible(false);
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("chequeCard"));
    Theme::setLook(card_, "dialogCard");
    auto* l = new QVBoxLayout(card_);
    l->setContentsMargins(24, 22, 20, 16);
    l->setSpacing(14);
    auto* title = HeadingKit::label(::tr(QStringLiteral("check_number_optional")), CheckoutUiTheme::title(17), card_);
    title->setWordWrap(true);
    l->addWidget(title);
    field_ = new QLineEdit(card_);
    field_->setObjectName(QStringLiteral("chequeNumber"));
    field_->setPlaceholderText(::tr(QStringLiteral("check_number_optional")));
    field_->setMinimumHeight(46);
    Theme::setLook(field_, "paleInput");
    l->addWidget(field_);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    skip_ = new QPushButton(::tr(QStringLiteral("continue_without_check_number")), card_);
    skip_->setObjectName(QStringLiteral("chequeSkip"));
    skip_->setFlat(true);
    skip_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(skip_, "quiet tilePad");
    confirm_ = new QPushButton(::tr(QStringLiteral("confirm")), card_);
    confirm_->setObjectName(QStringLiteral("chequeConfirm"));
    confirm_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(confirm_, "solid airy");
    Theme::setTone(confirm_, Theme::Tone::brand);
    // Skipping gives the same empty string as confirming a blank field, so the caller cannot tell
    // the two apart.
    connect(skip_, &QPushButton::clicked, this, [this] { close(QString()); });
    connect(confirm_, &QPushButton::clicked, this, [this] { close(field_->text().trimmed()); });
    connect(field_, &QLineEdit::returnPressed, confirm_, &QPushButton::click);
    actions->addWidget(skip_);
    actions->addWidget(confirm_);
    l->addLayout(actions);
    // The dialog is not open yet while its constructor runs, so focus waits for the event loop;
    // with the field as context, the call is dropped if the field goes first.
    QTimer::singleShot(0, field_, [f = field_] { f->setFocus(Qt::OtherFocusReason); });
}

void ChequeNumberDialog::layoutContent() {
    // Keeps 16 px free on either side up to the cap: an overlay 400 px wide gives a 368 px card,
    // one of 600 px gives 440.
    const int w = qMin(width() - 32, 440);
    card_->setFixedWidth(w);
    // The width must be fixed before this, because the wrapped title's height depends on it and
    // the centring below uses the resulting height.
    card_->adjustSize();
    card_->move((width() - w) / 2, (height() - card_->height()) / 2);
}

bool ChequeNumberDialog::onScrim(const QPoint& pos) const { return !card_->geometry().contains(pos); }

namespace ChequeNumberDialogUi {
QCoro::Task<QString> promptOptionalChequeNumber(QWidget* host) {
    auto* d = new ChequeNumberDialog(host);
    d->open();
    QCoro::Task<QVariant> closing = d->result();
    const QVariant v = co_await closing;
    co_return v.toString();
}
}  // namespace ChequeNumberDialogUi

QCoro::Task<QString> CheckoutPrompts::promptOptionalChequeNumber() {
    // The guarded pointer reads as null once the window is destroyed, so no dangling host is
    // passed on.
    QCoro::Task<QString> ask = ChequeNumberDialogUi::promptOptionalChequeNumber(host_.data());
    QString answer = co_await ask;
    co_return answer;
}
