/*
 * Asks how many units of an order line have been paid and hands the answer to an awaiting caller.
 * ask() builds and opens the dialog, then suspends until close() gives it a value: confirm()
 * closes with a checked number, cancel() with an empty QVariant. A number that is turned down
 * leaves the dialog open with the error showing, so the caller hears nothing until there is an
 * answer.
 */
#include "order_management/ui/quantite_payee_dialog.h"

#include "foundation/app_translations.h"
#include "order_management/commande_lignes_view.h"
#include "ui/checkout_ui_theme.h"
#include "ui/field_box.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

QuantitePayeeDialog::QuantitePayeeDialog(std::optional<qint64> current, qint64 quantity, const QString& product, QWidget* host)
    : FormDialog(host, 440, 0.7), quantity_(quantity) {
    setObjectName(QStringLiteral("quantitePayeeDialog"));
    setDismissible(false);
    QVBoxLayout* l = cardLayout();
    l->setContentsMargins(20, 20, 20, 20);
    l->setSpacing(12);
    l->addWidget(HeadingKit::label(T("how_many_paid_title"), HeadingKit::heading(18), card()));
    QString message = T("how_many_paid_message");
    message.replace(QStringLiteral("@product"), product).replace(QStringLiteral("@max"), QString::number(quantity));
    QLabel* text = HeadingKit::label(message, HeadingKit::body(), card());
    text->setWordWrap(true);
    l->addWidget(text);
    auto* label = new QLabel(T("quantity_paid"), card());
    Theme::setLook(label, "fieldLabel");
    l->addWidget(label);
    field_ = new QLineEdit(card());
    field_->setObjectName(QStringLiteral("quantitePayee"));
    // The pattern lets through an empty field, 0 and figures above the quantity. It only keeps
    // other characters out, so confirm() still has to check the number.
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field_));
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    FieldLook::decorate(field_, QStringLiteral("1 - ") + QString::number(quantity), QString(), QString(), FieldBox::Look::Module);
    field_->setText(QString::number(CommandeLignesView::QuantitePayee::startValue(current, quantity)));
    l->addWidget(field_);
    error_ = new QLabel(card());
    error_->setObjectName(QStringLiteral("quantitePayeeError"));
    error_->setWordWrap(true);
    Theme::setLook(error_, "fieldError");
    error_->hide();
    l->addWidget(error_);
    // textEdited follows the user's typing but not setText(), so the message goes at the first
    // correction.
    connect(field_, &QLineEdit::textEdited, this, [this] { error_->hide(); });
    // QLineEdit holds returnPressed back while the validator finds the text unacceptable. The
    // pattern matches an empty text, so Enter on an empty field still reaches confirm().
    connect(field_, &QLineEdit::returnPressed, this, &QuantitePayeeDialog::confirm);
    QWidget* actions = CheckoutUiTheme::sheetActions(T("cancel"), [this] { cancel(); }, [this] { confirm(); }, T("confirm"),
                                                     {.compact = true});
    actions->layout()->setContentsMargins(0, 0, 0, 0);
    l->addWidget(actions);
}

void QuantitePayeeDialog::confirm() {
    if (const std::optional<qint64> n = CommandeLignesView::QuantitePayee::accept(field_->text(), quantity_)) {
        close(QVariant::fromValue(*n));
        return;
    }
    QString e = T("quantity_paid_error");
    error_->setText(e.replace(QStringLiteral("@max"), QString::number(quantity_)));
    error_->show();
}

QCoro::Task<std::optional<qint64>> QuantitePayeeDialog::ask(std::optional<qint64> current, qint64 quantity, QString product,
                                                           QWidget* host) {
    auto* dialog = new QuantitePayeeDialog(current, quantity, product, host);
    dialog->open();
    dialog->field_->setFocus();
    dialog->field_->selectAll();
    const QVariant answer = co_await dialog->result();
    // cancel() closes with an invalid QVariant. Testing for it before the conversion keeps a
    // cancel from being read as 0.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toLongLong();
}
