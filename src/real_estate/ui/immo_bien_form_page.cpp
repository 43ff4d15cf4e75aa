#include "real_estate/ui/immo_bien_form_page.h"

#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/immo_bien_form_state.h"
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
    const QString note = QStringLiteral("Le loyer mensuel est utilisé pour les contrats de location.");
    if (state_->estAppartement()) {
        v->addWidget(ImmoKit::formSection(QStringLiteral("Immeuble"), QStringLiteral("apartment"), {buildingCard()}));
        v->addWidget(ImmoKit::formSection(
            QStringLiteral("Appartement"), QStringLiteral("layers"),
            {text(QStringLiteral("N° appartement (optionnel, ex: 2A)"), IbfpK::numeroUnite),
             text(QStringLiteral("Étage (optionnel)"), IbfpK::etage, true),
             choice(QStringLiteral("Statut (optionnel)"), IbfpK::statut, state_->statutChoices()),
             choice(QStringLiteral("Affectation (usage locatif)"), IbfpK::affectation, ImmoBienFormState::affectationChoices())}));
        v->addWidget(ImmoKit::formSection(QStringLiteral("Loyer et charges"), QStringLiteral("payments"),
                                          {ibfpNote(note), money(QStringLiteral("Loyer mensuel"), IbfpK::loyerBase),
                                           money(QStringLiteral("Charges mensuelles"), IbfpK::chargesBase)}));
    } else {
        v->addWidget(ImmoKit::formSection(
            QStringLiteral("Informations"), QStringLiteral("info"),
            {text(QStringLiteral("Nom du bien (optionnel)"), IbfpK::nom), text(QStringLiteral("Description (optionnel)"), IbfpK::description),
             choice(QStringLiteral("Type de bien (optionnel)"), IbfpK::type, ImmoBienFormState::typeChoices()),
             choice(QStringLiteral("Statut (optionnel)"), IbfpK::statut, state_->statutChoices()),
             choice(QStringLiteral("Affectation (usage locatif)"), IbfpK::affectation, ImmoBienFormState::affectationChoices())}));
        v->addWidget(ImmoKit::formSection(QStringLiteral("Localisation (optionnel)"), QStringLiteral("place"),
                                          {text(QStringLiteral("Adresse"), IbfpK::adresse), text(QStringLiteral("Ville"), IbfpK::ville),
                                           text(QStringLiteral("Quartier"), IbfpK::quartier)}));
        v->addWidget(ImmoKit::formSection(QStringLiteral("Finances"), QStringLiteral("payments"),
                                          {ibfpNote(note), money(QStringLiteral("Loyer mensuel"), IbfpK::loyerBase),
                                           money(QStringLiteral("Charges mensuelles"), IbfpK::chargesBase),
                                           text(QStringLiteral("Nombre de pièces"), IbfpK::nombrePieces, true)}));
        v->addWidget(ImmoKit::formSection(QStringLiteral("Utilitaires (optionnel)"), QStringLiteral("settings"),
                                          {text(QStringLiteral("N° compteur eau"), IbfpK::numeroEau),
                                           text(QStringLiteral("N° compteur électricité"), IbfpK::numeroElectricite)}));
    }
    if (state_->showsPhotos()) {
        ImmoBienFormState* st = state_.get();
        ToastCenter* toasts = &sources_.toasts;
        auto* photos = new ImmoDocumentsSection(sources_, {state_->bien()->id, state_->images(),
                                                           [st, toasts](QStringList urls) {
                                                               const QString refused = st->setImages(std::move(urls));
                                                               if (!refused.isEmpty())
                                                                   MakeForm::errorMessage(*toasts, refused, QStringLiteral("Erreur"));
                                                           },
                                                           false, true, QStringLiteral("Photos")});
        v->addWidget(photos);
    }
    v->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("immoBienFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "paleBody");
    Theme::setLook(body.widget, "paleBody");
    body.widget->setAttribute(Qt::WA_StyledBackground, true);
    scroll->setWidget(body.widget);
    formArea()->layout()->addWidget(scroll);
    // The form passes no saving state: the wait overlay covers the screen while it saves.
    addCancelSaveFooter([this] { save(); });
}

ImmoBienFormPage::~ImmoBienFormPage() = default;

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
    o.onChanged = [st, key](const QString& t) { st->setText(key, t); };
    return MakeForm::textField(*form_, label, key, o);
}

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

QWidget* ImmoBienFormPage::choice(const QString& label, const QString& key, const QStringList& values) {
    QList<MakeForm::ComboItem> items;
    for (const QString& value : values) items.push_back({value, value});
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
    if (state_->saving()) return;
    // The fields show their own messages; the state checks the same rule again.
    if (!form_->validate()) return;
    QPointer<ImmoBienFormPage> self(this);
    // The state lives on with the save should the sheet close meanwhile.
    runInBackground([](QPointer<ImmoBienFormPage> page, std::shared_ptr<ImmoBienFormState> st, ToastCenter* toasts) -> QCoro::Task<void> {
        MakeForm::waitWidget(true);
        auto saving = st->save();
        const ImmoBienFormState::Outcome outcome = co_await saving;
        MakeForm::waitWidget(false);
        if (outcome.kind == ImmoBienFormState::Outcome::Kind::invalid) co_return;
        if (!outcome.saved()) {
            MakeForm::errorMessage(*toasts, outcome.message, outcome.title);
            co_return;
        }
        if (page) {
            if (page->answer_) page->answer_(true);
            page->immoCloseModal();
        }
        MakeForm::successMessage(*toasts, outcome.message, outcome.title);
    }(self, state_, &sources_.toasts));
}

void registerImmoBienFormScreen(ImmoUiSources sources) {
    ScreenPages<ImmoBienFormScreen>::add(
        [sources](const ImmoBienFormScreen::Args& args, Navigator& nav, ScreenPages<ImmoBienFormScreen>::Answer answer) -> QWidget* {
            return new ImmoBienFormPage(sources, args, nav, [answer](bool saved) { answer(saved); });
        });
}
