/*
 * Asks for a typed reason in a FormDialog and hands it back as a coroutine result. ask() builds
 * the card from top to bottom, opens the dialog and suspends on its result. The two buttons end
 * that wait by closing the dialog with a value, whose type tells which one was pressed.
 */
#include "ui/reason_dialog.h"

#include "foundation/app_translations.h"
#include "ui/field_box.h"
#include "ui/form_dialog.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ReasonDialog {

namespace {
QPushButton* rdButton(const QString& text, const QString& name, const char* look, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(Theme::tokens().controls.tallButton);
    Theme::setLook(b, look);
    return b;
}
}  // namespace

// The strings come by value because the coroutine's frame keeps its own copies; references could
// dangle once it suspends.
QCoro::Task<std::optional<QString>> ask(QWidget* host, QString title, QString fieldLabel, QString confirmText) {
    auto* dialog = new FormDialog(host, 440, 0.8);
    dialog->setObjectName(QStringLiteral("reasonDialog"));
    dialog->setDismissible(false);
    QVBoxLayout* l = dialog->cardLayout();
    const int pad = Theme::tokens().spacing.x4;
    l->setContentsMargins(pad, pad, pad, pad);
    l->setSpacing(Theme::tokens().spacing.l);
    QWidget* card = dialog->card();
    l->addWidget(HeadingKit::label(title, HeadingKit::heading(Theme::tokens().type.title), card));
    auto* reason = new QPlainTextEdit(card);
    reason->setObjectName(QStringLiteral("reasonDialogText"));
    // Two lines of text and 24 px more: a line spacing of 17 gives a fixed height of 58.
    reason->setFixedHeight(reason->fontMetrics().lineSpacing() * 2 + 24);
    reason->setTabChangesFocus(true);
    l->addWidget(new FieldBox(fieldLabel, reason, FieldBox::Look::Module, card));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(Theme::tokens().spacing.base);
    QPointer<FormDialog> d(dialog);
    QPushButton* cancel = rdButton(AppTranslations::tr(QStringLiteral("cancel")), QStringLiteral("reasonDialogCancel"), "sheetCancel", card);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [d] {
        if (d) d->close(false);
    });
    actions->addWidget(cancel, 1);
    QPushButton* confirm = rdButton(confirmText, QStringLiteral("reasonDialogConfirm"), "danger", card);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [d, reason] {
        if (d) d->close(reason->toPlainText());
    });
    actions->addWidget(confirm, 1);
    l->addLayout(actions);
    dialog->open();
    auto answering = dialog->result();
    const QVariant answer = co_await answering;
    // Cancel closes with a bool, so anything but a QString becomes nullopt. Confirming an empty
    // field still returns a value, the empty string, which a caller that needs a reason must check
    // for.
    if (answer.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return answer.toString();
}

}  // namespace ReasonDialog
