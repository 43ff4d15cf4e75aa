/*
 * Builds the lease form page and carries its choices to and from an ImmoContratFormState, which
 * holds the values, the checks and the save. A stack of three pages shows a spinner, a failed read
 * with its retry, or the form, and showLoading picks between them on the state's signals. The form
 * is built once, after a successful read; its widgets write into the state, and refreshDerived
 * writes back whatever follows from the choices. Saving runs as a background coroutine that may
 * outlive the page, so the page is held by a QPointer and tested after the waits. An edit closes
 * at once, while a creation first asks about printing and then opens the lease's sheet.
 */
#include "real_estate/ui/immo_contrat_form_page.h"

#include "foundation/app_translations.h"

#include "foundation/money_field.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/immo_contrat_form_state.h"
#include "real_estate/immo_shown_label.h"
#include "real_estate/ui/immo_documents_section.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/module_page_ui.h"
#include "ui/money_input.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <memory>

namespace {
using IcfpState = ImmoContratFormState;

// The object name doubles as the state's field key for the property and tenant combos. The combo
// is returned without a parent, so the caller must place it in a widget that takes it over.
QComboBox* icfpCombo(const QString& name) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    Theme::setLook(combo, "module");
    return combo;
}

// The label has no parent until a layout adopts it. The name is optional, and without one the
// object name stays unset.
QLabel* icfpText(const QString& text, int size, int weight, Theme::Tone tone, const QString& name = QString()) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    if (!name.isEmpty()) l->setObjectName(name);
    Theme::setText(l, size, weight, tone);
    return l;
}

// A read-only card of the form: its heading over its lines.
QWidget* icfpCard(const QString& name, const QString& icon, const QString& heading, QVBoxLayout** linesOut,
                  std::optional<QColor> border = std::nullopt) {
    Card* card = ImmobilierTheme::card(border);
    card->setObjectName(name);
    auto* v = new QVBoxLayout(card);
    // The padding is added to the shadow margins, so the 14 and 12 are counted from inside the
    // space kept for the card's shadow.
    v->setContentsMargins(Card::shadowMargins() + QMargins(14, 12, 14, 12));
    v->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(Icons::label(icon, Theme::brand, 18, card));
    head->addWidget(HeadingKit::label(heading, ImmobilierTheme::title(14), card), 1);
    v->addLayout(head);
    // The lines get a layout of their own, handed to the caller, so that refreshDerived can empty
    // and refill them without touching the heading. The card keeps the ownership of that layout.
    if (linesOut) {
        auto* lines = new QVBoxLayout;
        lines->setSpacing(4);
        v->addLayout(lines);
        *linesOut = lines;
    }
    return card;
}

// Awaits the question after a creation: true for "Imprimer le contrat".
QCoro::Task<bool> icfpAskPrint(QWidget* host) {
    // The flag is shared between this coroutine and the confirm callback. The callback sets it
    // before closing the overlay, so that it already holds true when the wait below resumes.
    auto print = std::make_shared<bool>(false);
    MessageBox::ConfirmOptions options;
    options.onCancelText = T("immo_later");
    options.onConfirmText = T("immo_print_lease");
    options.onConfirmColor = Theme::brand;
    MessageBoxDialog* dialog = MessageBox::confirm(
        T("immo_print_lease_hint"),
        [print] { *print = true, ModalOverlay::closeTop(); }, T("immo_lease_created"), options, host);
    dialog->setObjectName(QStringLiteral("immoContratCreeDialog"));
    // Closing the dialog in another way than by the confirm button leaves the flag false, which
    // counts as "later".
    co_await dialog->result();
    co_return *print;
}
}  // namespace

// A lease in the arguments makes this an edit and its absence a creation; the title follows from
// that here, and the state gets the same arguments.
ImmoContratFormPage::ImmoContratFormPage(ImmoUiSources sources, const ImmoContratFormScreen::Args& args, Navigator& nav, Answer answer,
                                         QWidget* parent)
    : ImmoCrudSheet(nav, QStringLiteral("immoContratForm"), QStringLiteral("description"),
                    args.contrat ? T("immo_lease_edit") : T("immo_lease_new"),
                    T("immo_lease_subtitle"), parent),
      sources_(sources),
      state_(std::make_unique<ImmoContratFormState>(sources.immo, args.shop, args.contrat, args.bienPreselection)),
      answer_(std::move(answer)) {
    auto* holder = new QWidget;
    // The order in which the pages are added sets the indexes that showLoading uses: 0 for the
    // spinner, 1 for the failure, 2 for the form. Adding a page in between would shift them.
    stack_ = new QStackedLayout(holder);
    auto* loading = new QWidget;
    auto* lv = new QVBoxLayout(loading);
    lv->addStretch(1);
    lv->addWidget(new Spinner(32, 3, Theme::brand, loading), 0, Qt::AlignHCenter);
    lv->addStretch(1);
    stack_->addWidget(loading);

    // A failed read says so and offers another, rather than spinning on.
    auto* failed = new QWidget;
    failed->setObjectName(QStringLiteral("immoContratFormLoadFailed"));
    auto* fv = new QVBoxLayout(failed);
    fv->setContentsMargins(24, 24, 24, 24);
    fv->addStretch(1);
    fv->addWidget(Icons::label(QStringLiteral("error_outline"), Theme::errorRed, 40, failed), 0, Qt::AlignHCenter);
    loadError_ = icfpText(QString(), 14, 500, Theme::Tone::slateDark, QStringLiteral("immoContratFormLoadError"));
    loadError_->setAlignment(Qt::AlignHCenter);
    fv->addWidget(loadError_);
    auto* retry = new QPushButton(T("retry"));
    retry->setObjectName(QStringLiteral("immoContratFormRetry"));
    Theme::setLook(retry, "primary");
    fv->addWidget(retry, 0, Qt::AlignHCenter);
    fv->addStretch(1);
    stack_->addWidget(failed);

    // This host stays empty until the first successful read, and buildForm takes an empty layout
    // as the sign that it still has to build.
    formHost_ = new QWidget;
    auto* hv = new QVBoxLayout(formHost_);
    hv->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(formHost_);
    formArea()->layout()->addWidget(holder);

    QPointer<ImmoContratFormPage> self(this);
    connect(retry, &QPushButton::clicked, this, [self] {
        if (!self) return;
        // The page is passed as a parameter and not captured: a coroutine copies its parameters
        // into its own frame, while captures stay in the lambda object, which is gone at the end
        // of this statement. The other background lambdas here follow the same rule.
        runInBackground([](QPointer<ImmoContratFormPage> page) -> QCoro::Task<void> {
            auto loadingTask = page->state_->load();
            co_await loadingTask;
        }(self));
    });
    connect(state_.get(), &ImmoContratFormState::loadingChanged, this, &ImmoContratFormPage::showLoading);
    connect(state_.get(), &ImmoContratFormState::errorsChanged, this, &ImmoContratFormPage::showErrors);
    connect(state_.get(), &ImmoContratFormState::changed, this, &ImmoContratFormPage::refreshDerived);
    connect(state_.get(), &ImmoContratFormState::locatairesChanged, this, &ImmoContratFormPage::fillLocataires);
    // Shows the state's present stage at once. The signals are connected before load() starts, so
    // the stages that follow reach the page through loadingChanged.
    showLoading();
    runInBackground([](QPointer<ImmoContratFormPage> page) -> QCoro::Task<void> {
        auto loadingTask = page->state_->load();
        co_await loadingTask;
    }(self));
}

// Defined here because the header only forward-declares ImmoContratFormState, and the unique_ptr
// needs the complete type to delete it.
ImmoContratFormPage::~ImmoContratFormPage() = default;

// Loading is tested first, then the error, so a retry puts the spinner back over the failure page.
// The form comes up only when neither holds, and it is built before the stack turns to it.
void ImmoContratFormPage::showLoading() {
    if (state_->loading()) {
        stack_->setCurrentIndex(0);
        return;
    }
    if (!state_->loadError().isEmpty()) {
        loadError_->setText(state_->loadError());
        stack_->setCurrentIndex(1);
        return;
    }
    buildForm();
    stack_->setCurrentIndex(2);
}

void ImmoContratFormPage::buildForm() {
    // A later loadingChanged comes through here again. Without this guard it would add a second
    // form and leave the member pointers on the new widgets, with the old ones still in the
    // layout.
    if (formHost_->layout()->count() > 0) return;
    // Connections whose lambda captures this raw pointer also name the state as their context
    // object, so Qt drops them when the state is destroyed, which happens before the page's child
    // widgets go.
    IcfpState* st = state_.get();
    const FormBody form = formBody(QStringLiteral("immoContratFormBody"));
    QList<QWidget*> fields;

    QComboBox* biens = biens_ = icfpCombo(IcfpState::fieldBien);
    for (const BienImmobilier& b : st->biens()) biens->addItem(b.nom, b.id);
    // Adding the first item to an empty combo selects it. findData gives -1 for an id that isn't
    // in the list, and setting -1 leaves the field blank instead of showing a property nobody
    // chose.
    biens->setCurrentIndex(biens->findData(st->bienId()));
    // An edit keeps its property: moving a lease would leave the old one occupied.
    biens->setEnabled(!st->editing());
    // activated is emitted for the user's choices only, so the setCurrentIndex calls in
    // refreshDerived don't come back into the state. The same signal is used for the other combos.
    connect(biens, &QComboBox::activated, st, [st, biens](int i) { st->chooseBien(biens->itemData(i).toString()); });
    auto* bienBox = new FieldBox(T("immo_property_title"), biens, FieldBox::Look::Module);
    // showErrors walks this map and asks the state for the error under each key, so a field needs
    // its entry here for its message to be shown.
    boxes_.insert(IcfpState::fieldBien, bienBox);
    fields << bienBox;

    // Only the heading is made here; refreshDerived fills tarifLines_ and hides the card while no
    // property is chosen.
    tarifCard_ = icfpCard(QStringLiteral("immoContratTarifs"), QStringLiteral("payments"),
                          T("immo_rent_from_property"), &tarifLines_);
    fields << tarifCard_;

    locataires_ = icfpCombo(IcfpState::fieldLocataire);
    locataires_->setEnabled(!st->editing());
    QPointer<ImmoContratFormPage> self(this);
    // The page is the context here, not the state, because the choice may have to open another
    // screen. The last entry carries the nouveauLocataire marker in place of an actor's id and
    // must never reach chooseLocataire.
    connect(locataires_, &QComboBox::activated, this, [self](int i) {
        if (!self) return;
        const QString id = self->locataires_->itemData(i).toString();
        if (id == IcfpState::nouveauLocataire) {
            // The choice goes back to the previous tenant until the actor form answers.
            self->fillLocataires();
            self->creerLocataire();
            return;
        }
        self->state_->chooseLocataire(id);
    });
    auto* locataireBox = new FieldBox(T("immo_tenant"), locataires_, FieldBox::Look::Module);
    boxes_.insert(IcfpState::fieldLocataire, locataireBox);
    fields << locataireBox;
    fillLocataires();

    if (st->showsProprietaire()) {
        QComboBox* owners = icfpCombo(QStringLiteral("proprietaire_id"));
        owners->addItem(T("immo_none"), QString());
        for (const ActeurImmobilier& a : st->proprietaires()) owners->addItem(a.nomComplet(), a.id);
        // An owner id that isn't in the list gives -1, raised to 0, which is the "none" entry with
        // its empty id.
        owners->setCurrentIndex(std::max(0, owners->findData(st->proprietaireId())));
        connect(owners, &QComboBox::activated, st, [st, owners](int i) { st->chooseProprietaire(owners->itemData(i).toString()); });
        fields << new FieldBox(T("immo_owner_optional"), owners, FieldBox::Look::Module);
    }

    auto* duree = new QLineEdit(st->dureeText());
    duree->setObjectName(IcfpState::fieldDuree);
    Theme::setLook(duree, "module");
    // The hint only suggests a keyboard of digits and doesn't filter what is typed; the raw text
    // goes to the state. textEdited leaves out changes made by code.
    duree->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(duree, &QLineEdit::textEdited, st, &ImmoContratFormState::setDureeText);
    auto* dureeBox = new FieldBox(T("immo_duration_months"), duree, FieldBox::Look::Module);
    boxes_.insert(IcfpState::fieldDuree, dureeBox);
    fields << dureeBox;

    QWidget* debut = ModuleFormFields::date(
        this, T("start_date"), [st](const QDate& d) { st->setDateDebut(d); }, st->dateDebut().date());
    debut->setObjectName(QStringLiteral("date_debut"));
    // The date field comes back as a plain QWidget, so its inner TapField is reached by two casts.
    // If either fails, dateDebut_ stays null and refreshDerived skips it.
    if (auto* box = qobject_cast<FieldBox*>(debut)) dateDebut_ = qobject_cast<TapField*>(box->input());
    fields << debut;

    QVBoxLayout* finLines = nullptr;
    fields << icfpCard(QStringLiteral("immoContratDateFin"), QStringLiteral("event"), T("immo_end_date_computed"), &finLines);
    // The end date has no input: refreshDerived sets this text from the state.
    dateFin_ = icfpText(QString(), 15, 700, Theme::Tone::ink, QStringLiteral("immoContratDateFinText"));
    finLines->addWidget(dateFin_);

    QComboBox* frequences = icfpCombo(QStringLiteral("periodicite_paiement"));
    for (int f : IcfpState::periodicites) frequences->addItem(IcfpState::periodiciteLabel(f), f);
    // The item data is an int, so the state's value is converted to int before the search. A
    // frequency outside the list falls back to the first entry.
    frequences->setCurrentIndex(std::max(0, frequences->findData(int(st->periodicite()))));
    connect(frequences, &QComboBox::activated, st, [st, frequences](int i) { st->setPeriodicite(frequences->itemData(i).toInt()); });
    fields << new FieldBox(T("immo_payment_frequency"), frequences, FieldBox::Look::Module);

    QVBoxLayout* previewLayout = nullptr;
    previewCard_ = icfpCard(QStringLiteral("immoContratPreview"), QStringLiteral("date_range"),
                            T("immo_schedule_preview"), &previewLayout);
    // The labels are kept in drawing order, which is the order of the state's previewLines(); the
    // middle one, index 1, stands out in bold and in the brand colour.
    for (int i = 0; i < 3; ++i) {
        QLabel* l = icfpText(QString(), 13, i == 1 ? 700 : 500, i == 1 ? Theme::Tone::brand : Theme::Tone::slateDark,
                             QStringLiteral("immoContratPreview%1").arg(i));
        previewLayout->addWidget(l);
        previewLines_ << l;
    }
    fields << previewCard_;

    auto* caution = new QLineEdit;
    caution->setObjectName(QStringLiteral("caution"));
    Theme::setLook(caution, "module");
    caution->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    const QString devise = st->shop().devise;
    const int decimals = MoneyField::decimalsOf(devise);
    // The number of decimals comes from the shop's currency, and the stored amount is turned into
    // text with it. The text is set before textChanged is connected, so this first fill doesn't
    // write back into the state.
    caution->setText(MoneyField::textOfStored(st->caution(), decimals));
    MoneyInput::standalone(caution, decimals);
    // Text that can't be read as an amount in this currency, an emptied field for instance, stores
    // a deposit of 0. textChanged also reports text set by code, unlike the textEdited of the
    // duration.
    connect(caution, &QLineEdit::textChanged, st, [st, devise](const QString& t) { st->setCaution(MoneyField::parse(t, devise).value_or(0)); });
    fields << new FieldBox(AppTranslations::trParams(QStringLiteral("immo_deposit_in"), {{QStringLiteral("devise"), devise}}), caution, FieldBox::Look::Module);

    form.fields->addWidget(ImmoKit::formSection(T("immo_lease_information"), QStringLiteral("description"), fields));

    // The section files its documents under the lease's id, so it is offered for an existing lease
    // only. contrat() is dereferenced on the strength of editing().
    if (st->editing()) {
        ImmoDocumentsSection::Inputs inputs;
        inputs.recordId = st->contrat()->id;
        inputs.urls = st->documents();
        // Each change is written into the lease at once, whether the form is saved or not.
        inputs.onChanged = [st](QStringList urls) { st->setDocuments(urls); };
        inputs.contratDocuments = true;
        inputs.photo = false;
        inputs.title = T("immo_contrat_signe");
        form.fields->addWidget(new ImmoDocumentsSection(sources_, std::move(inputs)));
    }
    form.fields->addStretch(1);

    // In the form's area, on its light background, rather than under it.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("immoContratFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    form.widget->setAutoFillBackground(false);
    scroll->setWidget(form.widget);
    // From here on the host's layout is no longer empty, which is what makes later calls of
    // buildForm return early.
    formHost_->layout()->addWidget(scroll);
    // The footer comes with the form, so this code offers no save while the lease data is loading
    // or has failed to load.
    addCancelSaveFooter([this] { save(); });
    refreshDerived();
}

// Rebuilds the whole list, then selects what the state holds. It runs when the tenants change,
// while the form is built, and when "new client" is picked, to undo that selection. Before the
// form exists there is no combo and nothing to do.
void ImmoContratFormPage::fillLocataires() {
    if (!locataires_) return;
    locataires_->clear();
    for (const ActeurImmobilier& a : state_->locataires()) locataires_->addItem(a.nomComplet(), a.id);
    if (!state_->editing())
        locataires_->addItem(Icons::icon(QStringLiteral("person_add"), Theme::brand, 18), T("immo_new_client"),
                             IcfpState::nouveauLocataire);
    // Refilling the cleared combo selects its first item, so the choice must be set again after
    // the loop. An empty id gives -1, a blank field.
    locataires_->setCurrentIndex(state_->locataireId().isEmpty() ? -1 : locataires_->findData(state_->locataireId()));
}

// Runs on each changed signal of the state. The rent card is created early in buildForm, and while
// it is null the form doesn't exist yet.
void ImmoContratFormPage::refreshDerived() {
    if (!tarifCard_) return;
    const BienImmobilier* b = state_->selectedBien();
    tarifCard_->setVisible(b != nullptr);
    previewCard_->setVisible(b != nullptr);
    // takeAt hands the item over to the caller, and a layout item doesn't own its widget, so both
    // are deleted. Without this the lines of the previous property would stay above the new ones.
    while (QLayoutItem* item = tarifLines_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (b) {
        tarifLines_->addWidget(icfpText(AppTranslations::trParams(QStringLiteral("immo_line_use"), {{QStringLiteral("value"), ImmoShownLabel::of(b->affectationLabel())}}), 13, 500, Theme::Tone::slateDark,
                                        QStringLiteral("immoContratAffectation")));
        tarifLines_->addWidget(icfpText(AppTranslations::trParams(QStringLiteral("immo_line_rent"), {{QStringLiteral("value"), state_->money(b->loyerBase)}}), 13, 600, Theme::Tone::ink,
                                        QStringLiteral("immoContratLoyer")));
        tarifLines_->addWidget(icfpText(AppTranslations::trParams(QStringLiteral("immo_line_charges"), {{QStringLiteral("value"), state_->money(b->chargesBase)}}), 13, 600,
                                        Theme::Tone::ink, QStringLiteral("immoContratCharges")));
        if (state_->loyerManquant())
            tarifLines_->addWidget(icfpText(QStringLiteral("Le loyer n'est pas encore défini sur ce bien. Modifiez la fiche du bien avant "
                                                           "de créer le contrat."),
                                            12, 600, Theme::Tone::orange, QStringLiteral("immoContratLoyerManquant")));
    }
    // The choices as the state holds them, whoever made them.
    biens_->setCurrentIndex(biens_->findData(state_->bienId()));
    const int locataire = state_->locataireId().isEmpty() ? -1 : locataires_->findData(state_->locataireId());
    // The index is set only when it differs from the state's choice.
    if (locataires_->currentIndex() != locataire) locataires_->setCurrentIndex(locataire);
    dateFin_->setText(state_->dateFinText());
    if (dateDebut_) dateDebut_->setText(state_->dateDebut().date().toString(QStringLiteral("dd/MM/yyyy")));
    const QStringList lines = state_->previewLines();
    // value(i) gives an empty string past the end of the list: with two lines from the state, the
    // third label is cleared and doesn't keep its old text.
    for (int i = 0; i < previewLines_.size(); ++i) previewLines_[i]->setText(lines.value(i));
}

// Each box is set again, not just the failing ones, so that a corrected field gets its present
// answer in place of its former message.
void ImmoContratFormPage::showErrors() {
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) it.value()->setError(state_->errorOf(it.key()));
}

// The form stays open beneath the actor form. Nothing is added when that form closes without a
// tenant, or when this page is gone by the time it answers.
void ImmoContratFormPage::creerLocataire() {
    QPointer<ImmoContratFormPage> self(this);
    runInBackground([](QPointer<ImmoContratFormPage> page, Navigator& nav, ImmoActeurFormScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<ImmoActeurFormScreen>(std::move(args));
        const std::optional<ActeurImmobilier> made = co_await opening;
        if (made && page) page->state_->addLocataire(*made);
    }(self, nav(), ImmoActeurFormScreen::Args{state_->shop(), std::nullopt, TypeActeur::locataire}));
}

void ImmoContratFormPage::save() {
    QPointer<ImmoContratFormPage> self(this);
    runInBackground([](QPointer<ImmoContratFormPage> page) -> QCoro::Task<void> {
        using Kind = ImmoContratFormState::Outcome::Kind;
        // Both references are taken while the page is there, because they are still used after it
        // has closed. They point to objects that must outlive this coroutine.
        ToastCenter& toasts = page->sources_.toasts;
        Navigator& nav = page->nav();
        // A failed check stops here, before the wait indicator is shown, so there is none to take
        // down.
        if (!page->state_->validate()) co_return;
        MakeForm::waitWidget(true);
        auto saving = page->state_->save();
        const ImmoContratFormState::Outcome outcome = co_await saving;
        // The wait is taken down before the page is tested; the other way round, a page closed
        // during the save would leave the indicator on screen.
        MakeForm::waitWidget(false);
        if (!page) co_return;
        if (outcome.kind == Kind::invalid) co_return;
        // A refusal leaves the form open with what was entered, so the user can correct it and
        // save again.
        if (outcome.kind == Kind::refused) {
            MakeForm::errorMessage(toasts, outcome.message, outcome.title);
            co_return;
        }
        if (outcome.kind == Kind::updated) {
            if (page->answer_) page->answer_(true);
            page->immoCloseModal();
            MakeForm::successMessage(toasts, outcome.message, outcome.title);
            co_return;
        }
        // What remains is a creation, whose outcome must carry the new lease. The lease and the
        // shop are copied because they are needed after the page has closed.
        const ContratLocation contrat = *outcome.contrat;
        const Boutique shop = page->state_->shop();
        auto asking = icfpAskPrint(page->window());
        const bool print = co_await asking;
        // Printing goes through the page's state, so it needs the page as well as a yes. An empty
        // text from print() means there is nothing to report.
        if (print && page) {
            auto printing = page->state_->print(contrat);
            const QString why = co_await printing;
            // The lease stands whatever the printer did.
            if (!why.isEmpty()) MakeForm::errorMessage(toasts, why, T("printing"));
        }
        if (!page) co_return;
        // The opener gets its answer before the form closes, and the lease's sheet is opened only
        // after that, so it doesn't stand over the finished form.
        if (page->answer_) page->answer_(true);
        page->immoCloseModal();
        auto sheet = nav.open<ImmoContratSheetScreen>(ImmoContratSheetScreen::Args{shop, contrat});
        co_await sheet;
        MakeForm::successMessage(toasts, outcome.message, outcome.title);
    }(self));
}

// The factory keeps its own copy of the sources for each page it makes later, and wraps the
// screen's Answer in the page's plain function of a bool.
void registerImmoContratFormScreen(ImmoUiSources sources) {
    ScreenPages<ImmoContratFormScreen>::add([sources](const ImmoContratFormScreen::Args& args, Navigator& nav,
                                                      ScreenPages<ImmoContratFormScreen>::Answer answer) -> QWidget* {
        return new ImmoContratFormPage(sources, args, nav, [answer](bool saved) { answer(saved); });
    });
}
