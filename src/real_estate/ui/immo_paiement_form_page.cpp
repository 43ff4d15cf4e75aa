/*
 * Shows a modal form that records a rent payment: the user picks a lease, checks or changes the
 * period to collect, sets date, mode and remarks, then saves. The form state object holds the
 * data; widget handlers write into it, and its changed signal comes back through redraw(), which
 * picks a phase, rebuilds the sheet when that phase differs, and copies state into the widgets.
 * Loading, saving and period picking run as background coroutines that can outlast the page, so
 * they hold it through a QPointer and test it after waiting. A successful save passes true to the
 * opener's answer callback before the sheet closes.
 */
#include "real_estate/ui/immo_paiement_form_page.h"

#include "foundation/app_translations.h"

#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/immo_paiement_form_state.h"
#include "real_estate/immo_shown_label.h"
#include "real_estate/immo_periode_picker_state.h"
#include "real_estate/immobilier_recu_service.h"
#include "real_estate/ui/immo_periode_picker_sheet.h"
#include "real_estate/ui/immo_recu_sheet.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/clear_layout.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {
// The lease drop-down: an entry longer than the field ends in an ellipsis rather than being cut.
class IpfpElidedCombo : public QComboBox {
protected:
    // Replaces the stock painting: the frame and arrow are drawn first, then the label with its
    // text shortened to the width the style leaves for the edit field. The cut affects painting
    // alone, so the item's text and its data stay whole.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        opt.currentText = fontMetrics().elidedText(opt.currentText, Qt::ElideRight, text.width());
        painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
};

// Builds a wrapping label with no parent; the layout it is added to gives it one. The object name
// is set when one is passed, so fixed captions stay unnamed.
QLabel* ipfpText(const QString& text, int size, int weight, Theme::Tone tone, const QString& name = {}) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

QWidget* ipfpSpinner() {
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 16, 0, 16);
    l->addWidget(new Spinner(28, 3, Theme::brand), 0, Qt::AlignCenter);
    return w;
}

// The green box the period section and the banner are drawn in.
QWidget* ipfpGreenBox(const QString& name, QVBoxLayout** out) {
    // The box comes back through the return value and its inner layout through out, which is
    // written unconditionally and so must not be null. Callers fill that layout and then place the
    // box themselves.
    auto* box = new QWidget;
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(box, "successFramed");
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(6);
    *out = v;
    return box;
}

QPushButton* ipfpOutlined(const QString& text, const QString& name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, "secondary");
    return b;
}

// Finds the footer's buttons by object name, so those two names must match the ones the shared
// footer gives them; a button that isn't found is skipped. A null footer is accepted because the
// page has none outside the form phase.
void ipfpSetBusy(QWidget* footer, bool busy) {
    if (!footer) return;
    if (auto* save = footer->findChild<PrimaryButton*>(QStringLiteral("footerSave"))) save->setLoading(busy);
    if (auto* cancel = footer->findChild<QPushButton*>(QStringLiteral("footerCancel"))) cancel->setEnabled(!busy);
}
}  // namespace

ImmoPaiementFormPage::ImmoPaiementFormPage(ImmoUiSources sources, const ImmoPaiementFormScreen::Args& args, Navigator& nav,
                                           Answer answer, QWidget* parent)
    : ImmoCrudSheet(nav, QStringLiteral("immoPaiementForm"), QStringLiteral("payments"), ImmoPaiementFormState::titre(),
                    ImmoPaiementFormState::sousTitre(), parent),
      sources_(sources),
      state_(std::make_unique<ImmoPaiementFormState>(sources.immo, args.shop, args.contratInitial)),
      answer_(std::move(answer)) {
    // Connected before the load starts, so changes the load signals reach redraw(). The explicit
    // redraw that follows draws the state as it stands before any signal has come.
    connect(state_.get(), &ImmoPaiementFormState::changed, this, &ImmoPaiementFormPage::redraw);
    redraw();
    runInBackground(state_->load());
}

// Defined here, where the included state header makes the type complete, as deleting the owned
// state requires.
ImmoPaiementFormPage::~ImmoPaiementFormPage() = default;

// Runs on every state change. The tests go in order of priority: loading hides an older error, and
// an error hides the "no active lease" page, so an empty list left by a failed read is not
// reported as a real absence of leases.
void ImmoPaiementFormPage::redraw() {
    Phase phase = Phase::form;
    if (state_->contratsLoading())
        phase = Phase::loading;
    else if (!state_->contratsError().isEmpty())
        phase = Phase::error;
    else if (state_->sansContratActif())
        phase = Phase::empty;
    // Rebuilding only on a change of phase keeps the form's widgets, and with them the focus and
    // cursor, alive across ordinary state changes.
    if (phase != phase_) buildPhase(phase);
    if (phase_ == Phase::form) syncForm();
    // The state can signal several times during one save; the flag raises the wait display once.
    // save() lowers the flag and the display again when the outcome is known.
    if (state_->saving() && !waitShown_) {
        waitShown_ = true;
        MakeForm::waitWidget(true);
    }
}

// Empties the sheet's body and fills it for the given phase. Loading, error and empty return from
// inside the switch; the form case alone goes on to the scroll area and footer.
void ImmoPaiementFormPage::buildPhase(Phase phase) {
    phase_ = phase;
    auto* area = static_cast<QVBoxLayout*>(formArea()->layout());
    clearLayout(area);
    // These point at widgets that went with the cleared layout. Those the form needs are set again
    // by buildForm() and the footer step, and syncForm() runs in the form phase alone, so it
    // doesn't meet the nulls.
    periode_ = nullptr;
    contrat_ = mode_ = nullptr;
    date_ = nullptr;
    remarques_ = nullptr;
    contratBox_ = nullptr;
    footer_ = nullptr;
    switch (phase) {
    case Phase::none:
    case Phase::loading:
        area->addStretch(1);
        area->addWidget(ipfpSpinner());
        area->addStretch(1);
        return;
    case Phase::error: {
        // A failed read says so, with a way to read again, rather than spinning for ever.
        auto* retry = ipfpOutlined(T("retry"), QStringLiteral("immoPaiementRetry"));
        ImmoPaiementFormState* st = state_.get();
        // The state is the connection's context, so the handler is dropped when the state is
        // destroyed and the captured pointer can't be used after that.
        connect(retry, &QPushButton::clicked, st, [st] { runInBackground(st->load()); });
        QWidget* empty = ModulePageUi::emptyState(QStringLiteral("error_outline"), T("immo_load_failed"), retry,
                                                  state_->contratsError());
        empty->setObjectName(QStringLiteral("immoPaiementError"));
        area->addWidget(empty, 1);
        return;
    }
    case Phase::empty: {
        QWidget* empty = ModulePageUi::emptyState(QStringLiteral("description"), T("immo_no_active_lease"), nullptr,
                                                  T("immo_no_active_lease_hint"));
        empty->setObjectName(QStringLiteral("immoPaiementEmpty"));
        area->addWidget(empty, 1);
        return;
    }
    case Phase::form:
        break;
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("immoPaiementScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildForm());
    // The stretch gives the fields all spare height, while the footer sits below the scroll area
    // and stays in view however far the fields are scrolled.
    area->addWidget(scroll, 1);
    QPointer<ImmoPaiementFormPage> self(this);
    footer_ = ModuleFormFields::footer(
        [self] {
            if (self) self->immoCloseModal();
        },
        [self] {
            if (self) self->save();
        },
        false);
    footer_->setObjectName(QStringLiteral("immoPaiementFooter"));
    footer_->setContentsMargins(16, 8, 16, 8);
    area->addWidget(footer_);
}

// Creates the fields once per entry into the form phase. The lease list is read here and not in
// syncForm(), so a changed list reaches the drop-down when the form is next built.
QWidget* ImmoPaiementFormPage::buildForm() {
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("immoPaiementFields"));
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(12);
    ImmoPaiementFormState* st = state_.get();

    contrat_ = new IpfpElidedCombo;
    contrat_->setObjectName(QStringLiteral("contrat_id"));
    Theme::setLook(contrat_, "module");
    contrat_->setPlaceholderText(T("immo_choose_lease"));
    // Long entries are cut to the field, never widen the sheet.
    contrat_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    contrat_->setMinimumContentsLength(12);
    // The lease id travels as item data: the handler below passes it to the state, and syncForm()
    // uses it to find the entry again. The visible label is never used as a key.
    for (const ContratLocation& c : state_->contrats()) contrat_->addItem(ImmoPaiementFormState::contratLabel(c), c.id);
    // activated fires for a user's choice and not for setCurrentIndex(), so syncForm() can move
    // the selection without starting another selectContrat().
    connect(contrat_, &QComboBox::activated, st, [st, this](int i) { runInBackground(st->selectContrat(contrat_->itemData(i).toString())); });
    contratBox_ = new FieldBox(T("immo_active_lease"), contrat_, FieldBox::Look::Module);
    contratBox_->setObjectName(QStringLiteral("contrat_idBox"));
    v->addWidget(ImmoKit::formSection(T("immo_lease"), QStringLiteral("description"), {contratBox_}));

    // A holder with its own layout lets redrawPeriode() empty and refill this section without
    // touching the fields around it.
    auto* periodeHolder = new QWidget;
    periodeHolder->setObjectName(QStringLiteral("immoPaiementPeriode"));
    periode_ = new QVBoxLayout(periodeHolder);
    periode_->setContentsMargins(0, 0, 0, 0);
    periode_->setSpacing(10);
    v->addWidget(ImmoKit::formSection(T("immo_period_to_collect"), QStringLiteral("event"), {periodeHolder}));

    date_ = new TapField(QStringLiteral("calendar"), true);
    date_->setObjectName(QStringLiteral("date_paiement"));
    QPointer<ImmoPaiementFormPage> self(this);
    // The dialog's answer arrives later, so the page is tested again inside the callback. The
    // chosen date goes to the state, and the field's text follows through syncForm().
    connect(date_, &TapField::tapped, this, [self] {
        if (!self) return;
        auto* dlg = new CalendarDialog(self->state_->datePaiement(), false, DateBounds::first, DateBounds::last, self);
        dlg->onPicked([self](const QVariant& value) {
            if (self) self->state_->setDatePaiement(value.toDate());
        });
        dlg->open();
    });
    mode_ = new QComboBox;
    mode_->setObjectName(QStringLiteral("mode_paiement"));
    Theme::setLook(mode_, "module");
    for (const QString& m : ImmoPaiementFormState::modes()) mode_->addItem(ImmoShownLabel::of(m), m);
    mode_->setCurrentIndex(int(ImmoPaiementFormState::modes().indexOf(state_->mode())));
    connect(mode_, &QComboBox::activated, st, [st, this](int i) { st->setMode(mode_->itemData(i).toString()); });
    remarques_ = new QPlainTextEdit;
    remarques_->setObjectName(QStringLiteral("remarques"));
    Theme::setLook(remarques_, "module");
    remarques_->setTabChangesFocus(true);
    // Room for two lines of text plus 28 pixels: with a line spacing of 17 the field is 62 pixels
    // high.
    remarques_->setFixedHeight(2 * remarques_->fontMetrics().lineSpacing() + 28);
    // Filled before textChanged is connected, so restoring the state's text isn't reported back as
    // an edit.
    remarques_->setPlainText(state_->remarques());
    connect(remarques_, &QPlainTextEdit::textChanged, st, [st, this] { st->setRemarques(remarques_->toPlainText()); });
    v->addWidget(ImmoKit::formSection(T("immo_payment_detail"), QStringLiteral("payments"),
                                      {new FieldBox(T("immo_payment_date"), date_, FieldBox::Look::Module),
                                       new FieldBox(T("immo_payment_mode"), mode_, FieldBox::Look::Module),
                                       new FieldBox(T("immo_remarks_optional"), remarques_, FieldBox::Look::Module)}));

    QVBoxLayout* banner = nullptr;
    QWidget* bannerBox = ipfpGreenBox(QStringLiteral("immoPaiementBanner"), &banner);
    auto* bannerRow = new QHBoxLayout;
    bannerRow->setSpacing(10);
    bannerRow->addWidget(Icons::label(QStringLiteral("info"), Theme::successGreen, 20), 0, Qt::AlignTop);
    bannerRow->addWidget(ipfpText(T("immo_period_created_hint"),
                                  12, 600, Theme::Tone::success),
                         1);
    banner->addLayout(bannerRow);
    v->addWidget(bannerBox);
    v->addStretch(1);
    return form;
}

// Copies the state into the existing widgets. Remarks are left out: the field already pushes each
// edit to the state, and setting its text again while the user types would reset the cursor.
void ImmoPaiementFormPage::syncForm() {
    const std::optional<ContratLocation>& c = state_->contrat();
    // With no lease chosen, or an id absent from the list, the index is -1, which clears the
    // drop-down's selection.
    const int index = c ? contrat_->findData(c->id) : -1;
    if (contrat_->currentIndex() != index) contrat_->setCurrentIndex(index);
    contratBox_->setError(state_->contratFieldError());
    date_->setText(DateBounds::dayMonthYear(state_->datePaiement()));
    const int mode = int(ImmoPaiementFormState::modes().indexOf(state_->mode()));
    if (mode_->currentIndex() != mode) mode_->setCurrentIndex(mode);
    for (QWidget* w : {static_cast<QWidget*>(contrat_), static_cast<QWidget*>(mode_), static_cast<QWidget*>(date_),
                       static_cast<QWidget*>(remarques_)})
        w->setEnabled(!state_->saving());
    // The footer follows footerBusy() while the fields above follow saving(), two separate answers
    // from the state.
    ipfpSetBusy(footer_, state_->footerBusy());
    redrawPeriode();
}

// Throws away the section and builds it anew on each sync. The order of the tests matters: loading
// comes first so an earlier lease's period isn't shown meanwhile, and "no lease" and "error" come
// before the missing period, which would otherwise read as everything being paid.
void ImmoPaiementFormPage::redrawPeriode() {
    clearLayout(periode_);
    ImmoPaiementFormState* st = state_.get();
    QPointer<ImmoPaiementFormPage> self(this);
    // Shared by the "free period" and "change period" buttons, both of which lead to
    // changerPeriode().
    const auto picker = [self] {
        if (self) self->changerPeriode();
    };
    if (state_->periodeLoading()) {
        periode_->addWidget(ipfpSpinner());
        return;
    }
    if (!state_->contrat()) {
        periode_->addWidget(ipfpText(T("immo_choose_lease_dot"), 13, 500, Theme::Tone::slate,
                                     QStringLiteral("immoPaiementSansContrat")));
        return;
    }
    if (!state_->periodeError().isEmpty()) {
        periode_->addWidget(ipfpText(state_->periodeError(), 13, 600, Theme::Tone::error, QStringLiteral("immoPaiementPeriodeError")));
        auto* retry = ipfpOutlined(T("retry"), QStringLiteral("immoPaiementPeriodeRetry"));
        connect(retry, &QPushButton::clicked, st, [st] { runInBackground(st->reloadPeriode()); });
        periode_->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    const std::optional<ProchainePeriodePaiement>& p = state_->periode();
    // Reached with a lease chosen, nothing loading and no error, so an empty period here means
    // nothing is left to collect. The user may still create a period through the picker.
    if (!p) {
        QVBoxLayout* v = nullptr;
        QWidget* box = ipfpGreenBox(QStringLiteral("immoPaiementToutPaye"), &v);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(Icons::label(QStringLiteral("check_circle"), Theme::successGreen, 20), 0, Qt::AlignTop);
        row->addWidget(ipfpText(T("immo_all_periods_paid"), 13, 600, Theme::Tone::success), 1);
        v->addLayout(row);
        periode_->addWidget(box);
        QPushButton* libre = ipfpOutlined(T("immo_create_free_period"), QStringLiteral("immoPaiementPeriodeLibre"));
        connect(libre, &QPushButton::clicked, this, picker);
        periode_->addWidget(libre);
        return;
    }
    for (const ImmoPaiementFormState::Ligne& l : state_->lignesPeriode()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QLabel* label = ipfpText(l.label, 13, 500, Theme::Tone::slate);
        // One fixed label width lines the values up in a column, though each row has a layout of
        // its own.
        label->setFixedWidth(100);
        row->addWidget(label, 0, Qt::AlignTop);
        row->addWidget(ipfpText(l.valeur, 13, 700, Theme::Tone::ink), 1);
        periode_->addLayout(row);
    }
    QPushButton* changer = ipfpOutlined(T("immo_change_period"), QStringLiteral("immoPaiementChangerPeriode"));
    connect(changer, &QPushButton::clicked, this, picker);
    periode_->addWidget(changer);
    QVBoxLayout* v = nullptr;
    QWidget* box = ipfpGreenBox(QStringLiteral("immoPaiementMontant"), &v);
    v->addWidget(ipfpText(T("immo_amount_to_collect"), 12, 600, Theme::Tone::success));
    v->addWidget(ipfpText(state_->montantText(), 24, 800, Theme::Tone::ink, QStringLiteral("immoPaiementMontantValeur")));
    v->addWidget(ipfpText(T("immo_amount_fixed_by_lease"), 11, 500, Theme::Tone::slate));
    periode_->addWidget(box);
}

// Opens the period picker for the current lease and hands the choice to the state. Without a lease
// there is nothing to pick for, and during a save the period must not move.
void ImmoPaiementFormPage::changerPeriode() {
    if (!state_->contrat() || state_->saving()) return;
    QPointer<ImmoPaiementFormPage> self(this);
    // The page is passed as a parameter, not captured: a coroutine keeps its parameters in its own
    // frame, whereas a lambda's captures would be gone with the temporary lambda after the first
    // suspension.
    runInBackground([](QPointer<ImmoPaiementFormPage> page) -> QCoro::Task<void> {
        ImmoPaiementFormState* st = page->state_.get();
        // A copy, since the state may switch leases during the wait. Its id is compared
        // afterwards: a period picked for lease A is dropped if lease B has been chosen by then.
        const ContratLocation lease = *st->contrat();
        auto picking = page->nav().open<ImmoPeriodePickerScreen>(ImmoPeriodePickerScreen::Args{
            st->shop(), lease, ImmoPeriodePickerState::sousTitrePaiement(), ImmoPeriodePickerState::titrePaiement()});
        const std::optional<ProchainePeriodePaiement> chosen = co_await picking;
        // Dismissed, gone, or another lease chosen meanwhile: the period stays as it is.
        if (!chosen || !page || !page->state_->contrat() || page->state_->contrat()->id != lease.id) co_return;
        page->state_->setPeriode(*chosen);
    }(self));
}

// Runs the state's save and turns its outcome into messages. An ignored or invalid outcome ends
// quietly, a failure shows its message and leaves the sheet open with its input, and a success
// answers the opener and closes the sheet.
void ImmoPaiementFormPage::save() {
    if (state_->saving()) return;
    QPointer<ImmoPaiementFormPage> self(this);
    runInBackground([](QPointer<ImmoPaiementFormPage> page) -> QCoro::Task<void> {
        // Taken before the wait because a failure is reported even when the page has gone by then.
        ToastCenter& toasts = page->sources_.toasts;
        // The invoice sheet's view lives with this step, not with the page the step may outlive.
        const ImmobilierRecuService recus(page->sources_.immo, page->sources_.store);
        ImmoRecuOptionsView vue(recus, toasts, page);
        auto saving = page->state_->save(vue);
        const ImmoPaiementFormState::Outcome out = co_await saving;
        using Kind = ImmoPaiementFormState::Outcome::Kind;
        if (page && page->waitShown_) page->waitShown_ = false;
        // Done ahead of every early return and without testing the page, so no outcome leaves the
        // wait display up.
        MakeForm::waitWidget(false);
        if (out.kind == Kind::ignored || out.kind == Kind::invalid) co_return;
        if (out.kind == Kind::failed) {
            MakeForm::errorMessage(toasts, out.message, out.title);
            co_return;
        }
        if (!page) co_return;
        // The opener is answered while the page is known to exist. After the close the page isn't
        // touched again; the success message uses the toast reference and the local outcome.
        if (page->answer_) page->answer_(true);
        page->immoCloseModal();
        MakeForm::successMessage(toasts, out.message, out.title);
    }(self));
}

void registerImmoPaiementScreens(ImmoUiSources sources) {
    // The factory keeps its own copy of the sources and gives one to each page it creates.
    // Cancelling the form doesn't call the answer; the page calls it with true after a successful
    // save.
    ScreenPages<ImmoPaiementFormScreen>::add([sources](const ImmoPaiementFormScreen::Args& args, Navigator& nav,
                                                       ScreenPages<ImmoPaiementFormScreen>::Answer answer) -> QWidget* {
        return new ImmoPaiementFormPage(sources, args, nav, [answer](bool saved) { answer(saved); });
    });
    // Registered together because changerPeriode() opens the picker through the navigator.
    registerImmoPeriodePickerScreen(sources);
}
