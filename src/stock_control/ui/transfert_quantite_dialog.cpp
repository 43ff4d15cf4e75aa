/*
 * Builds a form dialog around one line edit and returns it already open, its buttons wired to the
 * callbacks in the options. Confirming hands the raw text to onConfirm, and a true answer closes
 * the dialog with close(true); cancelling and removing use a plain close(). The callbacks run the
 * caller's code, which may destroy the dialog, so the buttons reach it through a guarded pointer.
 */
#include "stock_control/ui/transfert_quantite_dialog.h"

#include "foundation/app_translations.h"
#include "ui/field_box.h"
#include "ui/form_dialog.h"
#include "ui/heading_kit.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QPushButton* transfertQuantiteButton(const QString& text, const QString& name, const char* look, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(Theme::tokens().controls.tallButton);
    Theme::setLook(b, look);
    return b;
}
}  // namespace

namespace TransfertQuantiteDialog {

// onConfirm must be set, because it is called without a test and an empty std::function throws.
// onRemove may be empty, and then its button is not built.
FormDialog* open(QWidget* host, Options options) {
    auto* dialog = new FormDialog(host, 420, 0.9);
    dialog->setObjectName(QStringLiteral("transfertQuantiteDialog"));
    QVBoxLayout* l = dialog->cardLayout();
    const int pad = Theme::tokens().spacing.x4;
    l->setContentsMargins(pad, pad, pad, pad);
    l->setSpacing(Theme::tokens().spacing.l);
    QWidget* card = dialog->card();
    auto* title = HeadingKit::label(options.title, HeadingKit::heading(Theme::tokens().type.title), card);
    title->setObjectName(QStringLiteral("quantiteTitle"));
    l->addWidget(title);
    auto* nom = HeadingKit::label(options.nom, {Theme::font(Theme::tokens().type.control, 700), Theme::darkText, 0}, card);
    nom->setWordWrap(true);
    // Without this, QLabel would guess the format and could render a product name holding markup
    // as rich text.
    nom->setTextFormat(Qt::PlainText);
    l->addWidget(nom);
    l->addWidget(HeadingKit::label(AppTranslations::trParams(QStringLiteral("transfer_wizard_stock_available"), {{QStringLiteral("stock"), QString::number(options.stock)}}), HeadingKit::body(Theme::slate, 14), card));

    auto* edit = new QLineEdit(options.initialText);
    edit->setObjectName(QStringLiteral("quantiteField"));
    // A hint for on-screen keyboards, not a validator: other characters can still be typed or
    // pasted, so onConfirm has to parse and refuse.
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    FieldLook::decorate(edit, QString(), QString(), QString(), FieldBox::Look::Module);
    l->addWidget(new FieldBox(AppTranslations::tr(QStringLiteral("quantity")), edit, FieldBox::Look::Module, card));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(Theme::tokens().spacing.base);
    QPointer<FormDialog> self(dialog);
    if (options.onRemove) {
        auto* remove = transfertQuantiteButton(AppTranslations::tr(QStringLiteral("delete_button")), QStringLiteral("quantiteRemove"), "sheetCancel", card);
        Theme::setTone(remove, Theme::Tone::error);
        // The callback is copied into the lambda because options is gone once open() returns.
        QObject::connect(remove, &QPushButton::clicked, dialog, [self, cb = options.onRemove] {
            cb();
            if (self) self->close();
        });
        actions->addWidget(remove, 1);
    }
    auto* cancel = transfertQuantiteButton(AppTranslations::tr(QStringLiteral("cancel")), QStringLiteral("quantiteCancel"), "sheetCancel", card);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [self] {
        if (self) self->close();
    });
    actions->addWidget(cancel, 1);
    auto* confirm = PrimaryButton::make(options.confirmText, [self, edit, cb = options.onConfirm] {
        // self is tested twice: first before edit is read, then again because cb may have
        // destroyed the dialog. When cb returns false, the dialog stays open with its text.
        if (self && cb(edit->text()) && self) self->close(true);
    });
    confirm->setObjectName(QStringLiteral("quantiteConfirm"));
    actions->addWidget(confirm, 1);
    // Enter goes through the button's own click, so both ways of confirming share one path.
    QObject::connect(edit, &QLineEdit::returnPressed, confirm, &QPushButton::click);
    l->addLayout(actions);
    dialog->open();
    // Waits for the event loop, after open() has returned, to take the focus. With edit as the
    // context, the call is dropped if the field is destroyed first. Selecting the text lets typing
    // replace the initial quantity.
    QTimer::singleShot(0, edit, [edit] {
        edit->setFocus();
        edit->selectAll();
    });
    return dialog;
}

}  // namespace TransfertQuantiteDialog
