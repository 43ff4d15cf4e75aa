/*
 * Asks for an image address in a small dialog and gives the answer to a waiting coroutine. Cancel,
 * ok and the Enter key each close it with a text; ask then turns the dialog's result into an
 * optional.
 */
#include "categories/ui/image_url_dialog.h"

#include "foundation/app_translations.h"
#include "ui/checkout_ui_theme.h"
#include "ui/field_box.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

ImageUrlDialog::ImageUrlDialog(QWidget* host) : FormDialog(host, 480, 0.6) {
    setObjectName(QStringLiteral("imageUrlDialog"));
    QVBoxLayout* l = cardLayout();
    l->setContentsMargins(20, 20, 20, 20);
    l->setSpacing(14);
    l->addWidget(HeadingKit::label(T("paste_image_url"), HeadingKit::heading(18), card()));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    field_ = new QLineEdit(card());
    field_->setObjectName(QStringLiteral("imageUrl"));
    FieldLook::decorate(field_, T("image_url"), QStringLiteral("image"), QString(), FieldBox::Look::Module);
    paste_ = new QToolButton(card());
    paste_->setObjectName(QStringLiteral("imageUrlPaste"));
    Theme::setLook(paste_, "icon");
    paste_->setIcon(Icons::icon(QStringLiteral("assignment"), Theme::brand, 22));
    paste_->setToolTip(T("paste"));
    paste_->setCursor(Qt::PointingHandCursor);
    connect(paste_, &QToolButton::clicked, this, [this] {
        // Replaces the whole field. The ends are trimmed because copied text often brings a space
        // or line break along; typed text is passed on as it stands.
        if (const QClipboard* c = QGuiApplication::clipboard()) field_->setText(c->text().trimmed());
    });
    row->addWidget(field_, 1);
    row->addWidget(paste_);
    l->addLayout(row);
    QWidget* actions = CheckoutUiTheme::sheetActions(
        T("cancel"), [this] { close(QString()); }, [this] { close(field_->text()); }, T("ok"), {.compact = true});
    actions->layout()->setContentsMargins(0, 0, 0, 0);
    l->addWidget(actions);
    connect(field_, &QLineEdit::returnPressed, this, [this] { close(field_->text()); });
}

// The caller is suspended at co_await until the dialog has a result, while the event loop keeps
// running.
QCoro::Task<std::optional<QString>> ImageUrlDialog::ask(QWidget* host) {
    auto* dialog = new ImageUrlDialog(host);
    dialog->open();
    dialog->field_->setFocus();
    const QVariant answer = co_await dialog->result();
    // Cancel's empty text still makes a valid variant, so it is returned as an empty string; only
    // an invalid one means no answer.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toString();
}
