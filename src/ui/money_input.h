#pragma once

class QLineEdit;

// The money field's input rule on a line edit: digits enter from the right, with the
// currency's decimals (see foundation/money_field.h).
namespace MoneyInput {

// The rule alone; the caller keeps the edit's "previousText" property, as the form does.
void format(QLineEdit* edit, int decimals);
// The rule on a field outside a form, which keeps its own last text.
void standalone(QLineEdit* edit, int decimals);

}  // namespace MoneyInput
