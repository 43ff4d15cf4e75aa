/*
 * Builds the customer registration form in a bottom sheet and wires its save button to the
 * picker's state. A save gathers the typed values into a Registration, lets the state validate it,
 * spreads the answer over the fields, and only without errors asks the state to register the
 * customer. The error map and the phone number are shared between the field callbacks and the save
 * handler, which outlive this function. The sheet closes on success or cancel; otherwise it stays
 * open as it was filled in.
 */
#include "orders/ui/client_registration_sheet.h"

#include "catalogue/catalogue_rights.h"
#include "foundation/app_translations.h"
#include "orders/user_search_field_state.h"
#include "session/auth_form_rules.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/field_box.h"
#include "ui/form_state.h"
#include "ui/make_form.h"
#include "ui/phone_field.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace ClientRegistrationSheet {

BottomSheet* open(QWidget* host, UserSearchFieldState& state, ToastCenter& toasts, CountryDetector& country) {
    auto* sheet = new BottomSheet(host, 0.88, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("clientRegistrationSheet"));
    sheet->setMaxPanelWidth(560);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("clientRegistrationBody"));
    auto* form = new FormState(body);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 4, 16, 4);
    l->setSpacing(2);

    // The picker decides what is refused; each field shows its part of that answer.
    auto errors = std::make_shared<QMap<QString, QString>>();
    auto phone = std::make_shared<QString>();
    // Ignores the text it is handed and looks up the field's name in the shared map. That map is
    // only rewritten by a save, so no field shows an error before the first one, and editing a
    // field does not by itself change its answer.
    auto fieldRule = [errors](const QString& name) {
        return [errors, name](const QString&) {
            const QString key = errors->value(name);
            return key.isEmpty() ? QString() : T(key);
        };
    };
    auto text = [&](const char* label, const char* name, const char* icon) {
        MakeForm::TextFieldOptions o;
        o.prefixIcon = QString::fromLatin1(icon);
        o.validator = fieldRule(QString::fromLatin1(name));
        QWidget* w = MakeForm::textField(*form, T(QString::fromLatin1(label)), QString::fromLatin1(name), o);
        w->setObjectName(QStringLiteral("field_") + QString::fromLatin1(name));
        return w;
    };

    // Read once: the sheet keeps the sections it opened with.
    const bool recipient = state.needsRecipientSection();
    if (recipient) l->addWidget(CheckoutUiTheme::sheetSectionTitle(T(QStringLiteral("sender"))));
    l->addWidget(text("first_last_name_required", "nom", "person"));
    // A blank number is stored as an empty text, not as a lone dial code, so validation sees it as
    // missing.
    QWidget* phoneField = MakeForm::phoneField(country, T(QStringLiteral("phone_required")), [phone](const PhoneNumber& n) {
        *phone = n.number.trimmed().isEmpty() ? QString() : AuthFormRules::fullNumber(n.dialCode, n.number.trimmed());
    });
    phoneField->setObjectName(QStringLiteral("field_telephone"));
    l->addWidget(phoneField);
    // The phone field is built without the form, so form->validate() does not reach it; the save
    // handler fills this label instead.
    auto* phoneError = new QLabel;
    phoneError->setObjectName(QStringLiteral("phoneError"));
    Theme::setLook(phoneError, "indentedError");
    phoneError->hide();
    l->addWidget(phoneError);
    if (recipient) {
        l->addWidget(CheckoutUiTheme::sheetSectionTitle(T(QStringLiteral("recipient"))));
        l->addWidget(text("first_last_name_required", "nom_destinataire", "person"));
        l->addWidget(text("phone_required", "telephone_destinataire", "phone"));
    }
    l->addWidget(text("address_optional", "adresse", "store"));

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    scroll->setMinimumHeight(qMin(body->sizeHint().height(), 560));

    QPointer<BottomSheet> guard(sheet);
    UserSearchFieldState* target = &state;
    // The sheet may outlive the picker's state. The raw pointer is used only after this guard has
    // been checked.
    QPointer<UserSearchFieldState> alive(&state);
    // The toast center is held by reference and must live as long as the sheet can be saved.
    auto save = [guard, alive, target, form, phone, errors, phoneError, &toasts] {
        if (!guard || !alive) return;
        const QVariantMap v = form->value();
        UserSearchFieldState::Registration r;
        r.nom = v.value(QStringLiteral("nom")).toString();
        r.telephone = *phone;
        r.adresse = v.value(QStringLiteral("adresse")).toString();
        r.nomDestinataire = v.value(QStringLiteral("nom_destinataire")).toString();
        r.telephoneDestinataire = v.value(QStringLiteral("telephone_destinataire")).toString();
        *errors = target->validate(r);
        // Must follow the assignment to the error map: the field rules read it, and would
        // otherwise repeat the previous save's answer.
        form->validate();
        const QString phoneKey = errors->value(QStringLiteral("telephone"));
        phoneError->setText(phoneKey.isEmpty() ? QString() : T(phoneKey));
        phoneError->setVisible(!phoneKey.isEmpty());
        if (!errors->isEmpty()) return;
        MakeForm::waitWidget(true);
        try {
            // The form's reset is handed over as a callback, so registerClient decides whether and
            // when the typed values are cleared.
            const std::optional<Customer> created = target->registerClient(r, [form] { form->reset(); });
            MakeForm::waitWidget(false);
            // No customer and no exception: the sheet stays open without a message.
            if (!created) return;
            guard->close(true);
            MakeForm::successMessage(toasts, T(QStringLiteral("client_added_success")), T(QStringLiteral("client_success")));
        } catch (const std::exception&) {
            // Refused (nothing written) or failed: the sheet stays open.
            MakeForm::waitWidget(false);
            // std::current_exception() yields the caught exception only while this handler runs,
            // so the kind of failure is settled here, before the message is chosen.
            const bool refused = CatalogueRights::isRefusal(std::current_exception());
            MakeForm::errorMessage(toasts, T(refused ? CatalogueRights::refusedKey : QStringLiteral("unknown_error_occurred")),
                                   T(QStringLiteral("error")));
        }
    };

    sheet->panelLayout()->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("person_add"), T(QStringLiteral("register_client"))));
    sheet->panelLayout()->addWidget(scroll, 1);
    sheet->panelLayout()->addWidget(CheckoutUiTheme::sheetActions(
        T(QStringLiteral("cancel")), [guard] { if (guard) guard->close(); }, save, T(QStringLiteral("save"))));
    sheet->open();
    return sheet;
}

}  // namespace ClientRegistrationSheet
