/*
 * Builds the sheet that creates or edits one actor and carries its save through. The constructor
 * fills three sections from a form state; every edit is written back into that state at once, and
 * the validators read the state rather than the widgets. Saving validates the fields, awaits the
 * state's save in a coroutine that may outlive the sheet, and on success hands the actor to the
 * opener before closing. The registration at the end ties the sheet to its screen, so the
 * navigator can build it on demand.
 */
#include "real_estate/ui/immo_acteur_form_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/immo_acteur_form_state.h"
#include "real_estate/immo_shown_label.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/form_state.h"
#include "ui/make_form.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace IafpK = ActeurImmobilierKeys;

// Leaving out the validator stores an empty function, which is how the phone, address and document
// number fields go without a check of their own.
MakeForm::TextFieldOptions iafpText(const QString& initial, std::function<void(const QString&)> onChanged,
                                    std::function<QString(const QString&)> validator = {}) {
    MakeForm::TextFieldOptions o;
    o.initialValue = initial;
    o.onChanged = std::move(onChanged);
    o.validator = std::move(validator);
    o.look = FieldBox::Look::Module;
    o.padding = QMargins(0, 0, 0, 0);
    return o;
}
}  // namespace

// The title and subtitle come from static functions of the arguments because the base class is
// built before state_ exists. The field handlers capture the raw state pointer, which state_ keeps
// valid for as long as the page holds it.
ImmoActeurFormPage::ImmoActeurFormPage(ImmoUiSources sources, const ImmoActeurFormScreen::Args& args, Navigator& nav, Answer answer,
                                       QWidget* parent)
    : ImmoCrudSheet(nav, QStringLiteral("immoActeurForm"), QStringLiteral("person"),
                    ImmoActeurFormState::titleOf(args.acteur.has_value(), args.typeVerrouille),
                    ImmoActeurFormState::subtitleOf(args.acteur.has_value(), args.typeVerrouille), parent),
      sources_(sources), state_(std::make_shared<ImmoActeurFormState>(sources.immo, args.shop, args.acteur, args.typeVerrouille)),
      fields_(new FormState(this)), answer_(std::move(answer)) {
    ImmoActeurFormState* st = state_.get();
    const FormBody form = formBody(QStringLiteral("immoActeurFormBody"));

    QList<QWidget*> personal;
    if (st->showsKind()) {
        QList<MakeForm::ComboItem> kinds;
        // The enum's integer is the item's value and is cast back in onChanged, so the two
        // conversions must stay in step.
        for (TypeActeur t : {TypeActeur::proprietaire, TypeActeur::locataire, TypeActeur::gestionnaire})
            kinds << MakeForm::ComboItem{int(t), ImmoShownLabel::of(ActeurImmobilier::typeLabelFrom(t))};
        MakeForm::ComboOptions o;
        o.initialValue = int(st->type());
        o.look = FieldBox::Look::Module;
        o.padding = QMargins(0, 0, 0, 0);
        o.onChanged = [st](const QVariant& v) { st->setType(TypeActeur(v.toInt())); };
        personal << MakeForm::comboBox(*fields_, T("immo_acteur_type"), kinds, IafpK::type, o);
    }
    // The validators of both names and of the e-mail ignore the text they are given and ask the
    // state to validate itself. They rely on onChanged having stored the text first; a field that
    // skipped it would be judged on its old value.
    personal << MakeForm::textField(*fields_, T("immo_first_name"), IafpK::prenom,
                                    iafpText(st->prenom(), [st](const QString& t) { st->setPrenom(t); },
                                             [st](const QString&) { return st->validate().prenom; }));
    personal << MakeForm::textField(*fields_, T("name"), IafpK::nom,
                                    iafpText(st->nom(), [st](const QString& t) { st->setNom(t); },
                                             [st](const QString&) { return st->validate().nom; }));

    MakeForm::TextFieldOptions phone = iafpText(st->telephone(), [st](const QString& t) { st->setTelephone(t); });
    phone.keyboardType = Qt::ImhDialableCharactersOnly;
    MakeForm::TextFieldOptions mail =
        iafpText(st->email(), [st](const QString& t) { st->setEmail(t); }, [st](const QString&) { return st->validate().email; });
    mail.keyboardType = Qt::ImhEmailCharactersOnly;
    const QList<QWidget*> contact{
        MakeForm::textField(*fields_, T("immo_phone_optional"), IafpK::telephone, phone),
        MakeForm::textField(*fields_, T("immo_email_optional"), IafpK::email, mail),
        MakeForm::textField(*fields_, T("immo_address_optional"), IafpK::adresse,
                            iafpText(st->adresse(), [st](const QString& t) { st->setAdresse(t); })),
    };

    QList<MakeForm::ComboItem> pieces;
    // With no stored kind there is nothing to look for, so the search starts as already settled. A
    // stored kind must match one of the offered values, otherwise it gets an item of its own after
    // the loop.
    bool known = !st->pieceIdentite();
    for (const ImmoActeurFormState::PieceChoice& c : ImmoActeurFormState::pieceChoices()) {
        // A choice without a value becomes the empty string here, and onChanged turns the empty
        // string back into nullopt. "Nothing chosen" is therefore stored as an absent value, not
        // as an empty text.
        pieces << MakeForm::ComboItem{c.value.value_or(QString()), T(c.text)};
        if (c.value && c.value == st->pieceIdentite()) known = true;
    }
    // A kind stored elsewhere that the list does not offer is shown as it is, and kept.
    if (!known) pieces << MakeForm::ComboItem{*st->pieceIdentite(), *st->pieceIdentite()};
    MakeForm::ComboOptions po;
    po.initialValue = st->pieceIdentite().value_or(QString());
    po.look = FieldBox::Look::Module;
    po.padding = QMargins(0, 0, 0, 0);
    po.onChanged = [st](const QVariant& v) {
        const QString t = v.toString();
        st->setPieceIdentite(t.isEmpty() ? std::nullopt : std::optional<QString>(t));
    };
    const QList<QWidget*> identity{
        MakeForm::comboBox(*fields_, T("immo_id_type_optional"), pieces, IafpK::pieceIdentite, po),
        MakeForm::textField(*fields_, T("immo_id_number_optional"), IafpK::numeroPieceIdentite,
                            iafpText(st->numeroPieceIdentite(), [st](const QString& t) { st->setNumeroPieceIdentite(t); })),
    };

    form.fields->addWidget(ImmoKit::formSection(T("immo_personal_info"), QStringLiteral("person"), personal));
    form.fields->addWidget(ImmoKit::formSection(T("immo_contact_details"), QStringLiteral("phone"), contact));
    form.fields->addWidget(ImmoKit::formSection(T("immo_identity_documents"), QStringLiteral("badge"), identity));
    form.fields->addStretch(1);
    auto* scroll = addScrolled(form.widget, QStringLiteral("immoActeurFormScroll"));
    // The form's scroll stands on the light background of the kit's area.
    body()->removeWidget(scroll);
    // Taking the scroll out of the first layout leaves the widget itself alive; adding it here
    // gives it its new parent.
    formArea()->layout()->addWidget(scroll);
    footer_ = addCancelSaveFooter([this] { save(); });
    // The footer follows the state, so it comes back by itself after a refused save and the user
    // can try again.
    connect(st, &ImmoActeurFormState::savingChanged, this, [this](bool saving) { footer_->setEnabled(!saving); });
}

ImmoActeurFormPage::~ImmoActeurFormPage() = default;

// Goes through two gates before anything is sent: a save already running makes a second call do
// nothing, and a failing validator stops it with the sheet still open.
void ImmoActeurFormPage::save() {
    if (state_->saving()) return;
    if (!fields_->validate()) return;
    // The lambda captures nothing and receives all it needs as parameters, because a coroutine
    // keeps its parameters while captures would die with the temporary lambda at the end of this
    // statement. The shared state stays alive until the save ends, and the guarded page pointer
    // turns null if the sheet is closed first.
    runInBackground([](QPointer<ImmoActeurFormPage> page, std::shared_ptr<ImmoActeurFormState> st, ToastCenter* toasts) -> QCoro::Task<void> {
        MakeForm::waitWidget(true);
        QCoro::Task<ImmoActeurFormState::Outcome> saving = st->save();
        const ImmoActeurFormState::Outcome out = co_await saving;
        MakeForm::waitWidget(false);
        // An unsaved outcome with an empty message ends silently; otherwise the reason is shown
        // and the sheet stays as it is.
        if (!out.saved) {
            if (!out.message.isEmpty()) MakeForm::errorMessage(*toasts, out.message, out.title);
            co_return;
        }
        // A closed sheet skips the answer and the closing, but the success message below is still
        // shown since the save did happen.
        if (page && out.acteur) page->finish(*out.acteur);
        MakeForm::successMessage(*toasts, out.message, out.title);
    }(QPointer<ImmoActeurFormPage>(this), state_, &sources_.toasts));
}

// Answers before closing, so the opener has its actor by the time the modal goes. The answer may
// be an empty function, hence the test.
void ImmoActeurFormPage::finish(const ActeurImmobilier& saved) {
    if (answer_) answer_(saved);
    immoCloseModal();
}

// The sources are captured by value because the factory runs later, at each opening. The inner
// lambda adapts the navigator's answer to the plain function the page expects.
void registerImmoActeurFormScreen(ImmoUiSources sources) {
    ScreenPages<ImmoActeurFormScreen>::add([sources](const ImmoActeurFormScreen::Args& args, Navigator& nav,
                                                     ScreenPages<ImmoActeurFormScreen>::Answer answer) -> QWidget* {
        return new ImmoActeurFormPage(sources, args, nav, [answer](ActeurImmobilier a) { answer(std::move(a)); });
    });
}
