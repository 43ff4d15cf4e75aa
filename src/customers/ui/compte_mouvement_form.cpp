/*
 * Builds the form for one deposit or withdrawal on a customer's account: a header, the customer
 * and balance, an amount, a note and the two actions. The kind of movement changes only the icon
 * and wording here. The two fields are registered with a FormState under their keys, and
 * confirming validates that state before passing both texts to the caller's callback. The form
 * itself records nothing.
 */
#include "customers/ui/compte_mouvement_form.h"

#include "customers/client_compte_page_state.h"
#include "foundation/app_translations.h"
#include "ui/checkout_ui_theme.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

// Any kind other than depot gets the withdrawal wording. The same key labels both the header and
// the confirm button, so they always agree.
QString CompteMouvementForm::titleKey(TypeMouvementCompteClient kind) {
    return kind == TypeMouvementCompteClient::depot ? QStringLiteral("compte_client_deposit")
                                                    : QStringLiteral("compte_client_withdrawal");
}

CompteMouvementForm::CompteMouvementForm(const ClientComptePageState& state, TypeMouvementCompteClient kind,
                             std::function<void()> onCancel, Confirm onConfirm, bool compact, QWidget* parent)
    : QWidget(parent), form_(new FormState(this)) {
    setObjectName(QStringLiteral("mouvementForm"));
    const bool depot = kind == TypeMouvementCompteClient::depot;
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    CheckoutUiTheme::SheetOptions look;
    look.compact = compact;
    l->addWidget(CheckoutUiTheme::sheetHeader(depot ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"),
                                              AppTranslations::tr(titleKey(kind)), look));

    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 12, 20, 4);
    bl->setSpacing(Theme::tokens().spacing.s);
    auto* who = HeadingKit::label(T("client") + QStringLiteral(": ") + state.client().nom, CheckoutUiTheme::title(15), body);
    who->setObjectName(QStringLiteral("formClient"));
    who->setWordWrap(true);
    bl->addWidget(who);
    // The balance is read once, while the form is built; nothing here refreshes the label if it
    // changes later.
    auto* balance = HeadingKit::label(T("compte_client_balance") + QStringLiteral(": ") + state.money(state.balance()),
                                      CheckoutUiTheme::subtitle(), body);
    balance->setObjectName(QStringLiteral("formBalance"));
    bl->addWidget(balance);

    MakeForm::TextFieldOptions amount;
    amount.money = true;
    amount.currencyCode = state.shop().devise;
    amount.keyboardType = Qt::ImhDigitsOnly;
    amount.prefixIcon = QStringLiteral("payments");
    // Returns the error text, or an empty string when the input is accepted. Spaces alone count as
    // no amount.
    amount.validator = [](const QString& text) { return text.trimmed().isEmpty() ? T("compte_client_amount_required") : QString(); };
    bl->addWidget(MakeForm::textField(*form_, T("amount"), amountField, amount));
    MakeForm::TextFieldOptions note;
    note.maxLine = 2;
    bl->addWidget(MakeForm::textField(*form_, T("compte_client_note_hint"), noteField, note));
    l->addWidget(body);

    // The lambda captures this pointer rather than the whole widget. FormState is a child of the
    // form, as the buttons are, so it lives as long as they can be clicked.
    FormState* form = form_;
    l->addWidget(CheckoutUiTheme::sheetActions(
        T("cancel"), std::move(onCancel),
        [form, onConfirm = std::move(onConfirm)] {
            // A failed check stops here, so onConfirm is not called and the input stays in place
            // for correction.
            if (!form->validate()) return;
            onConfirm(form->raw(amountField).toString(), form->raw(noteField).toString());
        },
        AppTranslations::tr(titleKey(kind)), look));
}
