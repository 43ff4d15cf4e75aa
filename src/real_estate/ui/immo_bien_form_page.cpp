/*
 * Builds the property form and saves it. The constructor picks the sections for a unit of a
 * building or for a stand-alone property, and the field helpers tie each input to the state by a
 * key: the first value is read from the state and each edit is written straight back. save()
 * therefore gathers nothing from the widgets; it validates them, then awaits the state's own save
 * in a background coroutine, which reports by toast and, if the page still exists, answers the
 * caller and closes the sheet.
 */
#include "real_estate/ui/immo_bien_form_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/immo_bien_form_state.h"
#include "real_estate/immo_shown_label.h"
#include "real_estate/ui/immo_documents_section.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace IbfpK = BienImmobilierKeys;

QLabel* ibfpNote(const QString& text) {
    QLabel* note = HeadingKit::label(text, ImmobilierTheme::subtitle(12));
    note->setObjectName(QStringLiteral("immoBienFormNote"));
    note->setWordWrap(true);
    return note;
}
}  // namespace

// The base class is built before state_, so the heading comes from static functions fed with args
// alone; a building in args picks the apartment wording and icon. state_ must be set before the
// body runs, since each field helper reads its first value from it.
ImmoBienFormPage::ImmoBienFormPage(ImmoUiSources sources, const ImmoBienFormScreen::Args& args, Navigator& nav, Answer answer,
                                   QWidget* parent)
    : ImmoCrudSheet(nav, QStringLiteral("immoBienFormPage"), args.immeuble ? QStringLiteral("apartment") : QStringLiteral("store"),
                    ImmoBienFormState::titleFor(args.immeuble.has_value(), args.bien.has_value()),
                    ImmoBienFormState::subtitleFor(args.immeuble.has_value()), parent),
      sources_(sources),
      state_(std::make_shared<ImmoBienFormState>(sources.immo, args.shop, args.bien, args.immeuble)),
      form_(new FormState(this)),
      answer_(std::move(answer)) {
    const FormBody body = formBody(QStringLiteral("immoBienForm"));
    QVBoxLayout* v = body.fields;
    const QString note = T("immo_rent_note");
    if (state_->estAppartement()) {
        // buildingCard() dereferences the state's building, so it belongs in this branch only,
        // where estAppartement() has to mean that a building is set.
        v->addWidget(ImmoKit::formSection(T("immo_building"), QStringLiteral("apartment"), {buildingCard()}));
        v->addWidget(ImmoKit::formSection(
            T("immo_apartment"), QStringLiteral("layers"),
            {text(T("immo_unit_number_optional"), IbfpK::numeroUnite),
             text(T("immo_floor_optional"), IbfpK::etage, true),
             choice(T("immo_status_optional"), IbfpK::statut, state_->statutChoices()),
             choice(T("immo_use_rental"), IbfpK::affectation, ImmoBienFormState::affectationChoices())}));
        v->addWidget(ImmoKit::formSection(T("immo_rent_and_charges"), QStringLiteral("payments"),
                                          {ibfpNote(note), money(T("immo_monthly_rent"), IbfpK::loyerBase),
                                           money(T("immo_monthly_charges"), IbfpK::chargesBase)}));
    } else {
        // A stand-alone property has its own name, type, address and meters; a unit gets a number
        // and a floor, and the building's card stands in for the address. Status, use, rent and
        // charges appear in both branches under the same keys.
        v->addWidget(ImmoKit::formSection(
            T("immo_information"), QStringLiteral("info"),
            {text(T("immo_property_name_optional"), IbfpK::nom), text(T("immo_description_optional"), IbfpK::description),
             choice(T("immo_property_type_optional"), IbfpK::type, ImmoBienFormState::typeChoices()),
             choice(T("immo_status_optional"), IbfpK::statut, state_->statutChoices()),
             choice(T("immo_use_rental"), IbfpK::affectation, ImmoBienFormState::affectationChoices())}));
        v->addWidget(ImmoKit::formSection(T("immo_location_optional"), QStringLiteral("place"),
                                          {text(T("address"), IbfpK::adresse), text(T("immo_city"), IbfpK::ville),
                                           text(T("immo_district"), IbfpK::quartier)}));
        v->addWidget(ImmoKit::formSection(T("immo_finances"), QStringLiteral("payments"),
                                          {ibfpNote(note), money(T("immo_monthly_rent"), IbfpK::loyerBase),
                                           money(T("immo_monthly_charges"), IbfpK::chargesBase),
                                           text(T("immo_room_count"), IbfpK::nombrePieces, true)}));
        v->addWidget(ImmoKit::formSection(T("immo_utilities_optional"), QStringLiteral("settings"),
                                          {text(T("immo_water_meter"), IbfpK::numeroEau),
                                           text(T("immo_power_meter"), IbfpK::numeroElectricite)}));
    }
    // showsPhotos() must hold only for a property that is set, because bien() is dereferenced for
    // its id. A text returned by setImages() is a refusal and goes to a toast; an empty one means
    // there is nothing to report.
    if (state_->showsPhotos()) {
        ImmoBienFormState* st = state_.get();
        ToastCenter* toasts = &sources_.toasts;
        auto* photos = new ImmoDocumentsSection(sources_, {state_->bien()->id, state_->images(),
                                                           [st, toasts](QStringList urls) {
                                                               const QString refused = st->setImages(std::move(urls));
                                                               if (!refused.isEmpty())
                                                                   MakeForm::errorMessage(*toasts, refused, T("error"));
                                                           },
                                                           false, true, T("immo_photos")});
        v->addWidget(photos);
    }
    // The scroll area stretches a short form to its own height, and this spare space takes the
    // surplus instead of spreading the sections apart.
    v->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("immoBienFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "paleBody");
    Theme::setLook(body.widget, "paleBody");
    body.widget->setAttribute(Qt::WA_StyledBackground, true);
    // Ownership passes along here: the scroll area owns the form body and the form area owns the
    // scroll area, so nothing is deleted by hand.
    scroll->setWidget(body.widget);
    formArea()->layout()->addWidget(scroll);
    // The form passes no saving state: the wait overlay covers the screen while it saves.
    addCancelSaveFooter([this] { save(); });
}

ImmoBienFormPage::~ImmoBienFormPage() = default;

// The key names both the form field and the state's entry, so the two can't drift apart. With
// whole set, the field also takes the number mode and an integer check.
QWidget* ImmoBienFormPage::text(const QString& label, const QString& key, bool whole) {
    MakeForm::TextFieldOptions o;
    o.look = FieldBox::Look::Module;
    o.initialValue = state_->text(key);
    o.padding = QMargins(0, 0, 0, 0);
    if (whole) {
        o.number = true;
        o.validator = [](const QString& t) { return ImmoBienFormState::optionalIntegerError(t); };
    }
    ImmoBienFormState* st = state_.get();
    // The key is copied because the reference parameter is gone by the time the user types. The
    // state is held by a plain pointer, which doesn't keep it alive: the page's state_ does.
    o.onChanged = [st, key](const QString& t) { st->setText(key, t); };
    return MakeForm::textField(*form_, label, key, o);
}

// The first value comes from initialAmount() rather than text(), but edits go back through
// setText() as typed, so turning the text into a number is left to the state.
QWidget* ImmoBienFormPage::money(const QString& label, const QString& key) {
    MakeForm::TextFieldOptions o;
    o.look = FieldBox::Look::Module;
    o.money = true;
    o.currencyCode = state_->shop().devise;
    o.initialValue = state_->initialAmount(key);
    o.padding = QMargins(0, 0, 0, 0);
    ImmoBienFormState* st = state_.get();
    o.onChanged = [st, key](const QString& t) { st->setText(key, t); };
    return MakeForm::textField(*form_, label, key, o);
}

// Each entry pairs the stored value with its shown label. The state receives the value, not the
// label, so rewording a label leaves the saved data alone.
QWidget* ImmoBienFormPage::choice(const QString& label, const QString& key, const QStringList& values) {
    QList<MakeForm::ComboItem> items;
    for (const QString& value : values) items.push_back({value, ImmoShownLabel::of(value)});
    MakeForm::ComboOptions o;
    o.look = FieldBox::Look::Module;
    o.initialValue = state_->text(key);
    o.padding = QMargins(0, 0, 0, 0);
    ImmoBienFormState* st = state_.get();
    o.onChanged = [st, key](const QVariant& v) { st->setText(key, v.toString()); };
    return MakeForm::comboBox(*form_, label, items, key, o);
}

QWidget* ImmoBienFormPage::buildingCard() const {
    const BienImmobilier& building = *state_->immeuble();
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("immoBienFormImmeuble"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    QLabel* name = HeadingKit::label(building.nom, ImmobilierTheme::title(15), card);
    name->setWordWrap(true);
    v->addWidget(name);
    const QString adresse = building.adresseComplete();
    if (!adresse.isEmpty()) {
        QLabel* where = HeadingKit::label(adresse, ImmobilierTheme::subtitle(13), card);
        where->setWordWrap(true);
        v->addWidget(where);
    }
    return card;
}

void ImmoBienFormPage::save() {
    // A second press while a save is running is dropped, so the same entry isn't sent twice.
    if (state_->saving()) return;
    // The fields show their own messages; the state checks the same rule again.
    if (!form_->validate()) return;
    // The pointer turns null if the page is destroyed during the wait. The coroutine takes
    // everything as parameters because these are copied into its frame; captures would die with
    // the temporary lambda while the save is still pending.
    QPointer<ImmoBienFormPage> self(this);
    // The state lives on with the save should the sheet close meanwhile.
    runInBackground([](QPointer<ImmoBienFormPage> page, std::shared_ptr<ImmoBienFormState> st, ToastCenter* toasts) -> QCoro::Task<void> {
        MakeForm::waitWidget(true);
        auto saving = st->save();
        const ImmoBienFormState::Outcome outcome = co_await saving;
        // The overlay is lifted before the outcome is looked at, so none of the branches below can
        // return with it still up.
        MakeForm::waitWidget(false);
        if (outcome.kind == ImmoBienFormState::Outcome::Kind::invalid) co_return;
        if (!outcome.saved()) {
            MakeForm::errorMessage(*toasts, outcome.message, outcome.title);
            co_return;
        }
        // The caller is answered before the sheet closes. If the page has gone meanwhile, both
        // steps are skipped, yet the success toast below still appears because the save itself
        // went through.
        if (page) {
            if (page->answer_) page->answer_(true);
            page->immoCloseModal();
        }
        MakeForm::successMessage(*toasts, outcome.message, outcome.title);
    }(self, state_, &sources_.toasts));
}

// The sources are captured by value, since the builder runs later, once per opening. The screen's
// answer is wrapped in the plain bool function the page expects.
void registerImmoBienFormScreen(ImmoUiSources sources) {
    ScreenPages<ImmoBienFormScreen>::add(
        [sources](const ImmoBienFormScreen::Args& args, Navigator& nav, ScreenPages<ImmoBienFormScreen>::Answer answer) -> QWidget* {
            return new ImmoBienFormPage(sources, args, nav, [answer](bool saved) { answer(saved); });
        });
}
