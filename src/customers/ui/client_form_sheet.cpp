/*
 * Builds the customer form in a bottom sheet and saves it in the background. Save validates,
 * copies the fields into a map, raises the wait display and awaits the page state; the outcome
 * then decides between a toast with the form left alone, closing the sheet, or clearing it. The
 * page, form and sheet are held through QPointer, as the user may close them while the save is
 * running.
 */
#include "customers/ui/client_form_sheet.h"

#include "customers/client_page_state.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "orders/client_keys.h"
#include "ui/bottom_sheet.h"
#include "ui/form_state.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// The returned text is the error to show, and an empty string means valid. Spaces alone count as
// missing.
QString required(const QString& text) { return text.trimmed().isEmpty() ? T("required") : QString(); }
}  // namespace

namespace ClientFormSheet {

BottomSheet* show(ClientPageState& state, ToastCenter& toasts, QWidget* host, std::optional<Customer> client) {
    const bool update = client.has_value();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("clientForm"));
    auto* form = new FormState(body);
    const auto field = [&](const char* label, const QString& name, const QString& initial, const QString& icon, bool must) {
        MakeForm::TextFieldOptions o;
        o.initialValue = initial;
        o.prefixIcon = icon;
        if (must) o.validator = required;
        return MakeForm::textField(*form, T(label), name, o);
    };
    QWidget* nom = field("client_name_required", ClientKeys::nom, update ? client->nom : QString(), QStringLiteral("person"), true);
    QWidget* tel = field("phone_number_required", ClientKeys::telephone, update ? client->telephone.value_or(QString()) : QString(),
                         QStringLiteral("phone"), true);
    QWidget* adr = field("address", ClientKeys::adresse, update ? client->adresse.value_or(QString()) : QString(),
                         QStringLiteral("place"), false);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 12, 16, 12);
    l->addWidget(moduleFormSection(T("general_information").toUpper(), QStringLiteral("person"), {nom, tel, adr}));
    l->addStretch(1);

    // The footer's callbacks are made before the sheet exists, so they share this holder, which is
    // filled once the sheet is shown. The QPointer inside turns null when the sheet is destroyed.
    auto sheet = std::make_shared<QPointer<BottomSheet>>();
    QPointer<ClientPageState> st(&state);
    const auto save = [=, &toasts] {
        if (!form->validate()) return;
        const QVariantMap v = form->value();
        docdb::Map values;
        for (const QString& k : {ClientKeys::nom, ClientKeys::telephone, ClientKeys::adresse})
            values.insert(k, v.value(k).toString());
        // Each way out of the coroutine must lower the wait display raised here, including the
        // early return when the page is gone.
        MakeForm::waitWidget(true);
        // The lambda captures nothing and takes parameters, because a coroutine keeps its
        // parameters in its own frame, whereas captures would vanish with the temporary lambda at
        // the first suspension. The toasts are only referenced and must outlive the save.
        runInBackground(
            [](QPointer<ClientPageState> st, ToastCenter& toasts, std::shared_ptr<QPointer<BottomSheet>> sheet, QPointer<FormState> form,
               std::optional<Customer> client, docdb::Map values) -> QCoro::Task<void> {
                if (!st) {
                    MakeForm::waitWidget(false);
                    co_return;
                }
                const ClientPageState::Outcome out = co_await st->save(client, values);
                MakeForm::waitWidget(false);
                if (!out.ok) {
                    // What was typed stays for another try.
                    MakeForm::errorMessage(toasts, out.message, out.title);
                    co_return;
                }
                MakeForm::successMessage(toasts, out.message, out.title);
                if (client) {
                    if (*sheet) (*sheet)->close();
                } else if (form) {
                    form->reset();
                }
            }(st, toasts, sheet, QPointer<FormState>(form), client, values),
            logBackgroundFailure(QStringLiteral("customer save")));
    };
    ModuleFormSheet spec;
    spec.title = T(update ? "edit_client" : "add_client");
    spec.subtitle = state.shop().nom;
    spec.icon = QStringLiteral("person");
    spec.body = body;
    spec.footer = ModuleFormFields::footer([sheet] { if (*sheet) (*sheet)->close(); }, save, false);
    *sheet = ModuleFormSheet::show(spec, host);
    (*sheet)->setObjectName(QStringLiteral("clientFormSheet"));
    return *sheet;
}

}  // namespace ClientFormSheet
