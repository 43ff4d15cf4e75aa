/*
 * Builds a one-field form for the amount a customer owes and shows it in a bottom sheet.
 * Confirming validates the field, takes the typed text and starts a background coroutine that
 * awaits the page state's order creation and shows its outcome as a toast. Only a successful
 * outcome closes the sheet from there. The footer's callbacks are made before the sheet exists, so
 * they reach it through a shared holder that is filled at the end.
 */
#include "customers/ui/credit_order_sheet.h"

#include "customers/client_page_state.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace CreditOrderSheet {

BottomSheet* show(ClientPageState& state, ToastCenter& toasts, const Customer& customer, QWidget* host) {
    const QString name = QString::fromLatin1(amountField);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("creditOrderForm"));
    auto* form = new FormState(body);
    auto* who = new QLabel(T("client") + QStringLiteral(": ") + customer.nom);
    who->setObjectName(QStringLiteral("creditOrderClient"));
    who->setTextFormat(Qt::PlainText);
    who->setWordWrap(true);
    Theme::setText(who, 15, 600, Theme::Tone::ink);
    MakeForm::TextFieldOptions o;
    o.money = true;
    o.currencyCode = state.shop().devise;
    o.keyboardType = Qt::ImhDigitsOnly;
    o.prefixIcon = QStringLiteral("payments");
    o.look = FieldBox::Look::Module;
    // Refuses only blank text, so "   " fails here. Any other refusal of the amount comes back
    // later as an outcome of createCreditOrder that is not ok.
    o.validator = [](const QString& text) { return text.trimmed().isEmpty() ? T("balance_required") : QString(); };
    QWidget* amount = MakeForm::textField(*form, T("remaining_balance_required"), name, o);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(14);
    l->addWidget(who);
    l->addWidget(amount);
    l->addStretch(1);

    // The holder is shared because the callbacks below copy it while it is still empty. The
    // QPointer inside turns null once the sheet is destroyed, hence the test before each close.
    auto sheet = std::make_shared<QPointer<BottomSheet>>();
    QPointer<ClientPageState> st(&state);
    const auto create = [=, &toasts] {
        if (!form->validate()) return;
        const QString typed = form->raw(name).toString();
        // The coroutine lambda captures nothing and takes its data as parameters. Parameters are
        // copied into the coroutine's frame, while captures would end with the temporary lambda at
        // the first suspension. The toast center stays a reference and must outlive the task.
        runInBackground(
            [](QPointer<ClientPageState> st, ToastCenter& toasts, std::shared_ptr<QPointer<BottomSheet>> sheet, Customer customer,
               QString typed) -> QCoro::Task<void> {
                if (!st) co_return;
                QCoro::Task<ManualCreditOrder::Outcome> creating = st->createCreditOrder(std::move(customer), std::move(typed));
                const ManualCreditOrder::Outcome out = co_await creating;
                // A refused amount leaves the sheet open for another.
                if (!out.ok) {
                    MakeForm::errorMessage(toasts, out.message, out.title);
                    co_return;
                }
                // The sheet may have gone while the order was being created; the success toast is
                // shown either way.
                if (*sheet) (*sheet)->close();
                MakeForm::successMessage(toasts, out.message, out.title);
            }(st, toasts, sheet, customer, typed),
            logBackgroundFailure(QStringLiteral("credit order")));
    };
    QWidget* footer = CheckoutUiTheme::sheetActions(T("cancel"), [sheet] { if (*sheet) (*sheet)->close(); }, create, T("create"));
    footer->layout()->setContentsMargins(0, 0, 0, 0);
    ModuleFormSheet spec;
    spec.title = T("register_client_balance");
    spec.subtitle = state.shop().nom;
    spec.icon = QStringLiteral("receipt_long");
    spec.body = body;
    spec.footer = footer;
    *sheet = ModuleFormSheet::show(spec, host);
    (*sheet)->setObjectName(QStringLiteral("creditOrderSheet"));
    return *sheet;
}

}  // namespace CreditOrderSheet
