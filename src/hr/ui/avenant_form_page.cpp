/*
 * Builds the form for a contract amendment and keeps its widgets in step with an AvenantFormState.
 * Input goes from the widgets into the state, and the state's changed signal brings showValues,
 * which writes the values back and shows or hides the duration and the end date. Picking an
 * employee and saving run as background coroutines that hold the page through a QPointer, because
 * it may be closed while they wait. A successful save answers the contract's id, leaves the stack
 * and shows a toast.
 */
#include "hr/ui/avenant_form_page.h"

#include "hr/temps_travail.h"

#include "foundation/app_translations.h"
#include "foundation/money_field.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "hr/avenant_form_state.h"
#include "hr/employer_picker_screen.h"
#include "hr/fmt_date_short.h"
#include "session/session_user_source.h"
#include "ui/clear_layout.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/money_input.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString afpTr(const QString& key) { return AppTranslations::tr(key); }

// Each item shows a label but carries the raw value as its data, so the handlers store the value.
// A current value that is not in the list gives index -1, which leaves the combo with nothing
// selected.
QComboBox* afpCombo(const QString& name, const QStringList& values, const QString& current) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    Theme::setLook(combo, "module");
    for (const QString& v : values) combo->addItem(TempsTravail::label(v), v);
    combo->setCurrentIndex(int(values.indexOf(current)));
    return combo;
}

QLineEdit* afpLine(const QString& name, const QString& hint) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    FieldLook::decorate(edit, hint, QString(), QString(), FieldBox::Look::Module);
    return edit;
}
}  // namespace

AvenantFormPage::AvenantFormPage(HrUiSources sources, const AvenantFormScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent)
    : ModuleSheetPage(nav,
                  Sheet{QStringLiteral("avenantFormPage"), QStringLiteral("description"), afpTr(QStringLiteral("new_amendment")), QString(),
                        QStringLiteral("avenantFormTitle")},
                  parent),
      sources_(sources),
      state_(std::make_unique<AvenantFormState>(sources.hr, args.shop)),
      answer_(std::move(answer)) {
    const FormBody form = formBody(QStringLiteral("avenantForm"));
    QVBoxLayout* v = form.fields;
    AvenantFormState* st = state_.get();

    // A slot of its own for the employee field: showValues builds that field anew on each change,
    // and the slot keeps its place at the top of the form.
    employeeHost_ = new QVBoxLayout;
    employeeHost_->setContentsMargins(0, 0, 0, 0);
    v->addLayout(employeeHost_);

    date_ = new TapField(QStringLiteral("calendar"), true);
    date_->setObjectName(QStringLiteral("avenantDate"));
    connect(date_, &TapField::tapped, this, [this, st] {
        auto* dlg = new CalendarDialog(DateBounds::openingDate(st->dateEffet().date(), QDate::currentDate()), false, DateBounds::first,
                                       DateBounds::last, this);
        // A cancelled picker calls nothing.
        dlg->onPicked([st](const QVariant& value) { st->setDate(value.toDate()); });
        dlg->open();
    });
    v->addWidget(new FieldBox(afpTr(QStringLiteral("start_date")), date_, FieldBox::Look::Module));

    auto* choices = new QWidget;
    // Sets the direction for the width the page starts with; mobileChanged turns the same layout
    // later.
    choicesRow_ = new QBoxLayout(mobile() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, choices);
    choicesRow_->setContentsMargins(0, 0, 0, 0);
    choicesRow_->setSpacing(8);
    QComboBox* type = afpCombo(QStringLiteral("avenantType"), AvenantFormState::types(), st->type());
    // activated is emitted for a user's choice and not for setCurrentIndex, so the refresh at the
    // end of the constructor doesn't write back into the state.
    connect(type, &QComboBox::activated, st, [st, type](int i) { st->setType(type->itemData(i).toString()); });
    choicesRow_->addWidget(new FieldBox(afpTr(QStringLiteral("contract_type")), type, FieldBox::Look::Module), 1, Qt::AlignTop);
    QComboBox* temps = afpCombo(QStringLiteral("avenantTempsTravail"), AvenantFormState::tempsTravailChoices(), st->tempsTravail());
    connect(temps, &QComboBox::activated, st, [st, temps](int i) { st->setTempsTravail(temps->itemData(i).toString()); });
    choicesRow_->addWidget(new FieldBox(afpTr(QStringLiteral("work_time")), temps, FieldBox::Look::Module), 1, Qt::AlignTop);
    v->addWidget(choices);

    poste_ = afpLine(QStringLiteral("avenantPoste"), afpTr(QStringLiteral("job_title")));
    // textEdited is emitted for typing and not for setText, so what showValues writes here doesn't
    // come back as an edit.
    connect(poste_, &QLineEdit::textEdited, st, &AvenantFormState::setPoste);
    v->addWidget(new FieldBox(afpTr(QStringLiteral("job_title")), poste_, FieldBox::Look::Module));

    // Money of the shop's currency: digits enter from the right, cents for a cents currency.
    auto* money = new QWidget;
    auto* mh = new QHBoxLayout(money);
    mh->setContentsMargins(0, 0, 0, 0);
    mh->setSpacing(8);
    salary_ = afpLine(QStringLiteral("avenantSalary"), afpTr(QStringLiteral("base_salary")));
    salary_->setInputMethodHints(Qt::ImhDigitsOnly);
    MoneyInput::standalone(salary_, MoneyField::decimalsOf(st->shop().devise));
    // textChanged and not textEdited, so an amount set by code reaches the state too. The round
    // trip ends in showValues, which writes only when the two texts differ.
    connect(salary_, &QLineEdit::textChanged, st, [this, st] { st->setSalaryText(salary_->text()); });
    mh->addWidget(salary_, 1);
    auto* code = new QLabel(st->shop().devise, money);
    code->setObjectName(QStringLiteral("avenantCurrency"));
    Theme::setText(code, 14, 600, Theme::Tone::slate);
    mh->addWidget(code);
    v->addWidget(new FieldBox(afpTr(QStringLiteral("base_salary")), money, FieldBox::Look::Module));

    duration_ = afpLine(QStringLiteral("avenantDuration"), afpTr(QStringLiteral("duration_months")));
    duration_->setInputMethodHints(Qt::ImhDigitsOnly);
    // From 0 to 1200 months, a hundred years at most. An empty field is still accepted while
    // typing, so the state can receive an empty text.
    duration_->setValidator(new QIntValidator(0, 1200, duration_));
    connect(duration_, &QLineEdit::textEdited, st, &AvenantFormState::setDureeText);
    durationBox_ = new FieldBox(afpTr(QStringLiteral("duration_months")), duration_, FieldBox::Look::Module);
    v->addWidget(durationBox_);
    end_ = afpLine(QStringLiteral("avenantEnd"), afpTr(QStringLiteral("end_date")));
    // The end date comes from the state and is only shown: it can neither be typed nor take the
    // focus.
    end_->setReadOnly(true);
    end_->setFocusPolicy(Qt::NoFocus);
    endBox_ = new FieldBox(afpTr(QStringLiteral("end_date")), end_, FieldBox::Look::Module);
    v->addWidget(endBox_);

    auto* motif = new QPlainTextEdit;
    motif->setObjectName(QStringLiteral("avenantMotif"));
    Theme::setLook(motif, "paleText");
    // Tab moves on to the next field instead of typing a tab into the text.
    motif->setTabChangesFocus(true);
    // Room for two lines of text plus 28 pixels: with a line spacing of 20 the field is 68 high.
    motif->setFixedHeight(motif->fontMetrics().lineSpacing() * 2 + 28);
    connect(motif, &QPlainTextEdit::textChanged, st, [st, motif] { st->setMotif(motif->toPlainText()); });
    v->addWidget(new FieldBox(afpTr(QStringLiteral("motivation_optional")), motif, FieldBox::Look::Module));

    auto* apply = new SwitchButton(afpTr(QStringLiteral("apply_to_employee_record")));
    apply->setObjectName(QStringLiteral("avenantApply"));
    apply->setChecked(st->apply());
    connect(apply, &SwitchButton::toggled, st, &AvenantFormState::setApply);
    v->addWidget(apply);
    auto* hint = new QLabel(afpTr(QStringLiteral("apply_to_employee_record_hint")));
    hint->setObjectName(QStringLiteral("avenantApplyHint"));
    hint->setWordWrap(true);
    Theme::setText(hint, 12, 500, Theme::Tone::slate);
    v->addWidget(hint);
    v->addStretch(1);

    addScrolled(form.widget, QStringLiteral("avenantFormScroll"));

    save_ = new QPushButton(afpTr(QStringLiteral("save")));
    save_->setObjectName(QStringLiteral("avenantSave"));
    Theme::setLook(save_, "primary");
    connect(save_, &QPushButton::clicked, this, &AvenantFormPage::save);
    auto* foot = new QWidget;
    auto* fl = new QVBoxLayout(foot);
    fl->setContentsMargins(16, 0, 16, 0);
    fl->addWidget(save_);
    addFooter(foot);

    // Connected once the widgets exist, since showValues writes to them without a null check. The
    // call at the end of the constructor fills the form the first time.
    connect(st, &AvenantFormState::changed, this, &AvenantFormPage::showValues);
    // The two combos are locals of the constructor, so they are refreshed here and not in
    // showValues. The indexes match because the items were added from these same lists, in the
    // same order.
    connect(st, &AvenantFormState::changed, this, [this, type, temps] {
        type->setCurrentIndex(int(AvenantFormState::types().indexOf(state_->type())));
        temps->setCurrentIndex(int(AvenantFormState::tempsTravailChoices().indexOf(state_->tempsTravail())));
    });
    // The button is off for as long as the state is saving, so a second click can't start another
    // save.
    connect(st, &AvenantFormState::savingChanged, this, [this](bool saving) {
        save_->setEnabled(!saving);
        save_->setText(afpTr(saving ? QStringLiteral("saving") : QStringLiteral("save")));
    });
    showValues();
}

AvenantFormPage::~AvenantFormPage() = default;

// Brings the widgets in line with the state. The employee field is thrown away and built again,
// while the others are updated in place.
void AvenantFormPage::showValues() {
    const AvenantFormState& st = *state_;
    clearLayout(employeeHost_);
    const std::optional<Employer>& e = st.employee();
    // The tap's callback belongs to a child widget, so it checks that the page is still there
    // before using it.
    QPointer<AvenantFormPage> self(this);
    QWidget* who = ModuleFormFields::employer(afpTr(QStringLiteral("employee")), e ? std::optional<QString>(e->nom) : std::nullopt,
                                              [self] {
                                                  if (self) self->pickEmployee();
                                              });
    who->setObjectName(QStringLiteral("avenantEmployee"));
    employeeHost_->addWidget(who);
    date_->setText(fmtDateShort(std::optional<QDateTime>(st.dateEffet())));
    // Written only when different, here and in the next two: setText moves the cursor to the end,
    // which would disturb someone typing in the middle of the text.
    if (poste_->text() != st.poste()) poste_->setText(st.poste());
    if (salary_->text() != st.salaryText()) salary_->setText(st.salaryText());
    if (duration_->text() != st.dureeText()) duration_->setText(st.dureeText());
    durationBox_->setVisible(st.showsDuration());
    // The end date is asked for only when a duration applies; without one, or when the state can't
    // give a date, its box is hidden.
    const std::optional<QDateTime> end = st.showsDuration() ? st.endDate() : std::nullopt;
    endBox_->setVisible(end.has_value());
    end_->setText(fmtDateShort(end));
}

void AvenantFormPage::pickEmployee() {
    // The picker lists the employees of a company, so it needs one, and the employee must not
    // change while a save is running.
    if (state_->entrepriseId().isEmpty() || state_->saving()) return;
    QPointer<AvenantFormPage> self(this);
    runInBackground([](QPointer<AvenantFormPage> page, Navigator& nav, EmployerPickerScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<EmployerPickerScreen>(std::move(args));
        const std::optional<Employer> chosen = co_await opening;
        // Nothing is chosen when the picker is left without a choice, and the page may have closed
        // in the meantime; either way the state is left as it is.
        if (chosen && page) page->state_->chooseEmployee(*chosen);
    }(self, nav(), EmployerPickerScreen::Args{state_->entrepriseId(), UserAction::gererContratsEmployes}));
}

void AvenantFormPage::save() {
    QPointer<AvenantFormPage> self(this);
    runInBackground([](QPointer<AvenantFormPage> page) -> QCoro::Task<void> {
        // Taken before the wait, since the page may be gone after it and the outcome is still to
        // be told.
        ToastCenter& toasts = page->sources_.toasts;
        auto saving = page->state_->save();
        const AvenantFormState::Outcome outcome = co_await saving;
        switch (outcome.kind) {
        // An ignored save does nothing more: no toast, and the page stays.
        case AvenantFormState::Outcome::Kind::ignored:
            co_return;
        // The page stays open with what was typed, so the user can correct it and save again.
        case AvenantFormState::Outcome::Kind::invalid:
        case AvenantFormState::Outcome::Kind::failed:
            MakeForm::errorMessage(toasts, outcome.message, outcome.title);
            co_return;
        case AvenantFormState::Outcome::Kind::saved:
            break;
        }
        // The answer goes out while the page is still on the stack. Going back may take the page
        // away, so the code after it uses only the toasts and the outcome.
        if (page) {
            if (page->answer_) page->answer_(outcome.contratId);
            page->nav().back();
        }
        MakeForm::successMessage(toasts, outcome.message, outcome.title);
    }(self));
}

// The contract type and the work time stand one above the other on a phone, side by side
// otherwise.
void AvenantFormPage::mobileChanged(bool phone) {
    choicesRow_->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void registerAvenantFormScreen(HrUiSources sources) {
    ScreenPages<AvenantFormScreen>::add(
        [sources](const AvenantFormScreen::Args& args, Navigator& nav, ScreenPages<AvenantFormScreen>::Answer answer) -> QWidget* {
            // Checked at each opening, not at registration: a user without the right gets no page.
            if (!sources.hr.session.can(UserAction::gererContratsEmployes)) return nullptr;
            return new AvenantFormPage(sources, args, nav, [answer](QString id) { answer(std::move(id)); });
        });
}
