/*
 * Passes each edit of a money field through MoneyField::formatEdit, together with the text from
 * before it, and shows the result.
 */
#include "ui/money_input.h"

#include "foundation/money_field.h"

#include <QLineEdit>

namespace MoneyInput {

void format(QLineEdit* edit, int decimals) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, decimals](const QString& now) {
        const QString kept = MoneyField::formatEdit(edit->property("previousText").toString(), now, decimals);
        // setText does not emit textEdited, so this handler does not call itself.
        if (kept != now) edit->setText(kept);
        edit->setCursorPosition(int(kept.size()));
    });
}

void standalone(QLineEdit* edit, int decimals) {
    edit->setProperty("previousText", edit->text());
    format(edit, decimals);
    // Reads the edit, not the argument, which can still carry the text format has just replaced.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString&) { edit->setProperty("previousText", edit->text()); });
}

}  // namespace MoneyInput
