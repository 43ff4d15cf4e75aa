/*
 * Builds a bottom sheet with a name and a phone field for a delivery person and sends the entered
 * values to a BoutiqueLivreurFormState. The state supplies the title, the initial values, the
 * field checks and the final submit. Saving passes through three gates in order: the form's
 * validators, the state's refusal, then the closing of the sheet followed by the submit. The state
 * starts as the sheet's child and is detached just before the close, because it still has work to
 * do afterwards.
 */
#include "storefront/ui/boutique_livreur_form_sheet.h"

#include "foundation/app_translations.h"
#include "storefront/boutique_livreur_form_state.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/fit_scroll.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
// The two keys tie each field to its value: a field is registered in the form under its key, and
// save reads it back with the same one.
const QString kLivreurNom = QStringLiteral("nom");
const QString kLivreurTelephone = QStringLiteral("telephone");

// Two wrapped lines of text beside an icon, put in a bordered card. The card is what gets the
// object name and the parent, so the caller only has to add it to a layout.
QWidget* livreurFormBanner(QWidget* parent) {
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(Icons::label(QStringLiteral("info"), Theme::brand, 20, inner), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel* subtitle = HeadingKit::label(T("public_website_livreur_form_subtitle"), HeadingKit::body(Theme::darkText, 14, 600), inner);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    QLabel* hint = HeadingKit::label(T("public_website_livreurs_no_password_hint"), HeadingKit::body(Theme::slate, 13, 500), inner);
    hint->setWordWrap(true);
    texts->addWidget(hint);
    row->addLayout(texts, 1);
    QWidget* card = ModulePageUi::listCard(inner, Theme::alpha(Theme::brand, 0.3), QMargins(0, 0, 0, 0));
    card->setObjectName(QStringLiteral("livreurFormBanner"));
    card->setParent(parent);
    return card;
}
}  // namespace

namespace BoutiqueLivreurFormSheet {

BottomSheet* show(CashDevice device, Boutique shop, QWidget* host, ToastCenter& toasts, std::optional<BoutiqueLivreur> livreur) {
    auto* sheet = new BottomSheet(host, 0.88, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("livreurFormSheet"));
    sheet->setMaxPanelWidth(600);
    // Owned by the sheet, so a sheet dismissed without saving takes its state with it.
    auto* state = new BoutiqueLivreurFormState(std::move(device), std::move(shop), std::move(livreur), sheet);
    // The state itself is the connection's context, not the sheet: a message sent during submit,
    // after the sheet has closed, still reaches the toasts. The toast centre is held by reference
    // and must outlive the state.
    QObject::connect(state, &BoutiqueLivreurFormState::toast, state, [&toasts](bool success, const QString& message, const QString& title) {
        if (success) MakeForm::successMessage(toasts, message, title);
        else MakeForm::errorMessage(toasts, message, title);
    });

    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    pl->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("delivery_dining"), AppTranslations::tr(state->titleKey())));

    // Scrolls when the keyboard leaves it little room.
    auto* scroll = new FitScroll;
    scroll->setObjectName(QStringLiteral("livreurFormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    auto* body = new QWidget;
    Theme::setLook(body, "clear");
    auto* form = new FormState(body);
    form->setObjectName(QStringLiteral("livreurForm"));
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 8, 20, 8);
    bl->setSpacing(Theme::tokens().spacing.m);
    bl->addWidget(livreurFormBanner(body));
    MakeForm::TextFieldOptions nom;
    nom.initialValue = state->initialNom();
    nom.prefixIcon = QStringLiteral("person");
    nom.look = FieldBox::Look::Module;
    // nomError gives no value for a good name; the form's validator expects text, so that case
    // becomes an empty string.
    nom.validator = [](const QString& t) { return BoutiqueLivreurFormState::nomError(t).value_or(QString()); };
    QWidget* nomField = MakeForm::textField(*form, T("name"), kLivreurNom, nom);
    nomField->setObjectName(QStringLiteral("livreurNomField"));
    bl->addWidget(nomField);
    MakeForm::TextFieldOptions tel;
    tel.initialValue = state->initialTelephone();
    tel.prefixIcon = QStringLiteral("phone");
    tel.keyboardType = Qt::ImhDialableCharactersOnly;
    tel.look = FieldBox::Look::Module;
    tel.validator = [](const QString& t) { return BoutiqueLivreurFormState::telephoneError(t).value_or(QString()); };
    QWidget* telField = MakeForm::textField(*form, T("public_website_livreur_phone_hint"), kLivreurTelephone, tel);
    telField->setObjectName(QStringLiteral("livreurTelephoneField"));
    bl->addWidget(telField);
    scroll->setWidget(body);
    pl->addWidget(scroll, 1);

    // The callbacks below may run when the sheet is already gone, so they hold it through a
    // pointer that turns null by itself.
    QPointer<BottomSheet> self(sheet);
    // Runs on the save button. The state and form are plain pointers that belong to the sheet, so
    // the test of self must come before either is used.
    auto save = [self, state, form] {
        if (!self) return;
        if (!form->validate()) {
            // The fields' messages make the form taller: the sheet fits it again.
            QResizeEvent again(self->size(), self->size());
            // The event carries the same old and new size: nothing is really resized, it only
            // makes the sheet run its resize handling and measure its content anew.
            QCoreApplication::sendEvent(self.data(), &again);
            return;
        }
        // Both values are copied out now, since the form goes away with the sheet and submit runs
        // after the close.
        const QString n = form->raw(kLivreurNom).toString();
        const QString t = form->raw(kLivreurTelephone).toString();
        // Refused, the sheet stays open with its values.
        if (state->refusal(n, t)) return;
        // Without this the closing sheet could delete its child state while submit still needs it.
        // From here on the state has no owner and the last line of this function must free it.
        state->setParent(nullptr);
        self->close();
        // The wait display is raised before the submit and taken down right after it returns, so
        // the two calls must stay paired around it.
        MakeForm::waitWidget(true);
        state->submit(n, t);
        MakeForm::waitWidget(false);
        // Deferred to the event loop, so the state is not destroyed in the middle of its own
        // signals.
        state->deleteLater();
    };
    pl->addWidget(CheckoutUiTheme::sheetActions(T("cancel"), [self] { if (self) self->close(); }, save, T("save")));
    sheet->open();
    return sheet;
}

}  // namespace BoutiqueLivreurFormSheet
