/*
 * Collects the payer's phone number in a bottom sheet and returns it as an optional string. The
 * confirm action and Enter both lead to submit(), which lets the state object judge the text: an
 * accepted number closes the sheet, a refused one leaves it open with the error shown. The static
 * show() builds and opens the sheet, then awaits its closing value and turns an empty one into no
 * number.
 */
#include "checkout/ui/djomy_phone_sheet.h"

#include "checkout/ui/djomy_sheet_shared.h"
#include "foundation/app_translations.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

DjomyPhoneSheet::DjomyPhoneSheet(qint64 amount, const QString& devise, const QString& image, const QString& nom,
                                 QWidget* host)
    : CheckoutSheet(host, 0.92, 520) {
    setDismissible(false);
    auto* l = panelLayout();
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(DjomySheetShared::dragHandle(panel()));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 12, 0);
    header->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("smartphone"), ::tr(QStringLiteral("djomy_phone_prompt_title"))), 1);
    auto* closeButton = new QPushButton(panel());
    closeButton->setObjectName(QStringLiteral("djomyPhoneClose"));
    closeButton->setFlat(true);
    closeButton->setIcon(Icons::icon(QStringLiteral("close"), Theme::closeGrey, 22));
    closeButton->setFixedSize(40, 40);
    closeButton->setCursor(Qt::PointingHandCursor);
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
    header->addWidget(closeButton, 0, Qt::AlignTop);
    l->addLayout(header);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 0, 20, 0);
    body->setSpacing(12);
    body->addWidget(DjomySheetShared::summaryCard(amount, devise, image, nom, QString(), panel()));
    body->addWidget(DjomySheetShared::djomyBadge(panel()));
    auto* hint = HeadingKit::label(::tr(QStringLiteral("djomy_phone_sheet_hint")), CheckoutUiTheme::subtitle(13), panel());
    hint->setWordWrap(true);
    body->addWidget(hint);

    field_ = new QLineEdit(panel());
    field_->setObjectName(QStringLiteral("djomyPhoneField"));
    field_->setPlaceholderText(::tr(QStringLiteral("djomy_withdrawal_phone")));
    // The hint only steers an on-screen keyboard; other characters can still be typed, so the
    // check stays with the state object on submit.
    field_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    field_->addAction(Icons::icon(QStringLiteral("phone"), Theme::slate, 20), QLineEdit::LeadingPosition);
    Theme::setLook(field_, "paleInput large");
    body->addWidget(field_);
    error_ = HeadingKit::label(QString(), {Theme::font(12, 600), Theme::errorRed, 0}, panel());
    error_->setObjectName(QStringLiteral("djomyPhoneError"));
    error_->setWordWrap(true);
    error_->hide();
    body->addWidget(error_);
    auto* format = HeadingKit::label(::tr(QStringLiteral("djomy_phone_format_hint")), {Theme::font(12, 500), Theme::mutedText, 0}, panel());
    format->setWordWrap(true);
    body->addWidget(format);
    l->addLayout(body);
    l->addStretch(1);
    l->addWidget(CheckoutUiTheme::sheetActions(::tr(QStringLiteral("cancel")), [this] { close(); }, [this] { submit(); },
                                               ::tr(QStringLiteral("confirm")), {mobile(), false}));

    connect(field_, &QLineEdit::returnPressed, this, &DjomyPhoneSheet::submit);
    // textEdited fires for the user's typing and not for setText(). Without a standing error there
    // is nothing to refresh, so ordinary typing returns at once.
    connect(field_, &QLineEdit::textEdited, this, [this] {
        if (!state_.error()) return;
        state_.edited();
        showError();
    });
    QTimer::singleShot(0, field_, [f = field_] { f->setFocus(Qt::OtherFocusReason); });
}

void DjomyPhoneSheet::submit() {
    const std::optional<QString> number = state_.submit(field_->text());
    // Runs for both outcomes, so an earlier error is refreshed before the sheet closes as well as
    // when it stays open.
    showError();
    if (number) close(*number);
}

void DjomyPhoneSheet::showError() {
    // The state holds a translation key, not a text. With no error the label is emptied and
    // hidden, so it takes no room between the field and the format hint.
    error_->setText(state_.error() ? ::tr(*state_.error()) : QString());
    error_->setVisible(state_.error().has_value());
}

// The strings are taken by value so that the coroutine keeps its own copies while it is suspended.
QCoro::Task<std::optional<QString>> DjomyPhoneSheet::show(qint64 amount, QString devise, QString image, QString nom,
                                                          QWidget* host) {
    auto* sheet = new DjomyPhoneSheet(amount, devise, image, nom, host);
    sheet->open();
    QCoro::Task<QVariant> closing = sheet->result();
    const QVariant v = co_await closing;
    const QString number = v.toString();
    // A close that carries no number reads as an empty string here and becomes nullopt.
    if (number.isEmpty()) co_return std::nullopt;
    co_return number;
}
