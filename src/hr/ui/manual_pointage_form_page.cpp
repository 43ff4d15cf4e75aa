/*
 * Lets a manager enter an employee's working times by hand. The tap fields open a picker or
 * dialog, whose result goes into the form's state; the state's changed signal then makes refresh()
 * write the texts back. The break and the comment are typed directly and sent to the state with
 * each edit. save() leaves all checking to the state and acts on its outcome. The sheet's height
 * follows the fields and is set anew after each refresh.
 */
#include "hr/ui/manual_pointage_form_page.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "hr/employer_picker_screen.h"
#include "hr/manual_pointage_form_state.h"
#include "session/session_user_source.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"
#include "ui/time_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace {
QString mpfTr(const QString& key) { return AppTranslations::tr(key); }

// Names both the input and its frame, so either can be found: "manualPointageBreak" is the line
// edit and "manualPointageBreakBox" the box around it.
QWidget* mpfBox(const QString& labelKey, QWidget* input, const QString& name) {
    input->setObjectName(name);
    auto* box = new FieldBox(mpfTr(labelKey), input, FieldBox::Look::Module);
    box->setObjectName(name + QStringLiteral("Box"));
    return box;
}

// A time not yet chosen shows as a dash, which keeps it apart from a real midnight, shown as
// 00:00.
QString mpfTimeText(const std::optional<QTime>& t) { return t ? t->toString(QStringLiteral("HH:mm")) : QStringLiteral("—"); }
}  // namespace

ManualPointageFormPage::ManualPointageFormPage(HrUiSources sources, const ManualPointageScreen::Args& args, Navigator& nav,
                                               Answer answer, QWidget* parent)
    : ModuleSheetPage(nav,
                  Sheet{QStringLiteral("manualPointageFormPage"), QStringLiteral("schedule"), mpfTr(QStringLiteral("add_timesheet")),
                        mpfTr(QStringLiteral("rh_mod_timesheets_sub")), QStringLiteral("manualPointageTitle"),
                        QStringLiteral("manualPointageSubtitle")},
                  parent),
      sources_(sources),
      state_(std::make_unique<ManualPointageFormState>(sources.hr, args.shop)),
      answer_(std::move(answer)) {

    employee_ = new TapField(QStringLiteral("person"), true);
    connect(employee_, &TapField::tapped, this, &ManualPointageFormPage::pickEmployee);
    date_ = new TapField(QStringLiteral("calendar"), true);
    connect(date_, &TapField::tapped, this, &ManualPointageFormPage::pickDate);
    entree_ = new TapField(QStringLiteral("schedule"), true);
    connect(entree_, &TapField::tapped, this, [this] { pickTime(true); });
    sortie_ = new TapField(QStringLiteral("schedule"), true);
    connect(sortie_, &TapField::tapped, this, [this] { pickTime(false); });
    auto* times = new QWidget;
    auto* th = new QHBoxLayout(times);
    th->setContentsMargins(0, 0, 0, 0);
    th->setSpacing(8);
    th->addWidget(mpfBox(QStringLiteral("clock_in_short"), entree_, QStringLiteral("manualPointageEntree")), 1);
    th->addWidget(mpfBox(QStringLiteral("clock_out_short"), sortie_, QStringLiteral("manualPointageSortie")), 1);
    // An exit before the entry is the next morning's: said, so that a typing slip is seen.
    nextDay_ = new QLabel(mpfTr(QStringLiteral("exit_next_day")));
    nextDay_->setObjectName(QStringLiteral("manualPointageNextDay"));
    nextDay_->setWordWrap(true);
    Theme::setText(nextDay_, 12, 600, Theme::Tone::warning);
    // Hidden at first; refresh() alone decides when it shows.
    nextDay_->hide();

    break_ = new QLineEdit(state_->breakText());
    Theme::setLook(break_, "module");
    break_->setInputMethodHints(Qt::ImhDigitsOnly);
    // The input hint just suggests a digit keyboard, while the validator does the refusing:
    // nothing or up to four digits, so "90" passes and "1h30" cannot be typed. The state receives
    // the text as typed, and an empty break is possible.
    break_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), break_));
    // The state serves as the context of the connections made with st, so they end with it. As a
    // member it is destroyed before the child widgets, which the base class deletes later.
    ManualPointageFormState* st = state_.get();
    connect(break_, &QLineEdit::textEdited, st, &ManualPointageFormState::setBreakText);
    comment_ = new QPlainTextEdit;
    Theme::setLook(comment_, "module");
    comment_->setTabChangesFocus(true);
    // Room for two lines of text: with a line spacing of 16 and a document margin of 4 that is 32
    // + 8 + 16 = 56 pixels.
    comment_->setFixedHeight(comment_->fontMetrics().lineSpacing() * 2 + 2 * qCeil(comment_->document()->documentMargin()) + 16);
    // textChanged carries no text, so the handler reads it from the edit, captured by pointer.
    connect(comment_, &QPlainTextEdit::textChanged, st, [st, c = comment_] { st->setComment(c->toPlainText()); });

    const FormBody form = formBody(QStringLiteral("manualPointageForm"));
    QVBoxLayout* v = form.fields;
    v->addWidget(moduleFormSection(mpfTr(QStringLiteral("timesheet_details")), QStringLiteral("schedule"),
                                   {mpfBox(QStringLiteral("employee"), employee_, QStringLiteral("manualPointageEmployee")),
                                    mpfBox(QStringLiteral("date"), date_, QStringLiteral("manualPointageDate")), times, nextDay_,
                                    mpfBox(QStringLiteral("break_minutes"), break_, QStringLiteral("manualPointageBreak")),
                                    mpfBox(QStringLiteral("comment_optional"), comment_, QStringLiteral("manualPointageComment"))}));
    v->addStretch(1);
    addScrolled(form.widget, QStringLiteral("manualPointageScroll"));

    footer_ = addCancelSaveFooter([this] { save(); });
    connect(st, &ManualPointageFormState::changed, this, &ManualPointageFormPage::refresh);
    connect(st, &ManualPointageFormState::savingChanged, this, [this](bool saving) { footer_->setEnabled(!saving); });
    // No changed signal has come yet, so the first texts are written by hand. It has to follow the
    // creation of the fields and the form that refresh() and the sheet's sizing use.
    refresh();
}

ManualPointageFormPage::~ManualPointageFormPage() = default;

// Writes the tap fields from the state. The break and the comment are left out on purpose of
// order: they are the source of their values, and setting them again would move the cursor while
// typing.
void ManualPointageFormPage::refresh() {
    const std::optional<Employer>& e = state_->employee();
    // An employee whose name is empty is shown like no choice at all, since a blank field would
    // tell the user nothing. The second argument of setText() is true for such a placeholder.
    const bool chosen = e && !e->nom.isEmpty();
    employee_->setText(chosen ? e->nom : mpfTr(QStringLiteral("choose_employee")), !chosen);
    date_->setText(DateBounds::dayMonthYear(state_->date()));
    entree_->setText(mpfTimeText(state_->entree()), !state_->entree());
    sortie_->setText(mpfTimeText(state_->sortie()), !state_->sortie());
    // Both times must be set and the exit strictly earlier: 22:00 to 06:00 shows the note, 08:00
    // to 08:00 does not.
    nextDay_->setVisible(state_->entree() && state_->sortie() && *state_->sortie() < *state_->entree());
    // Showing or hiding the note changes the height the fields need, so the sheet is placed again.
    placeSheet();
}

void ManualPointageFormPage::pickEmployee() {
    // Without a company there is nobody to pick from.
    if (state_->entrepriseId().isEmpty() || state_->saving()) return;
    QPointer<ManualPointageFormPage> self(this);
    // Page, navigator and arguments are passed as parameters because a coroutine does not keep a
    // temporary lambda's captures past its first suspension. The QPointer tells afterwards whether
    // the page still exists.
    runInBackground([](QPointer<ManualPointageFormPage> page, Navigator& nav, EmployerPickerScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<EmployerPickerScreen>(std::move(args));
        const std::optional<Employer> chosen = co_await opening;
        if (page && chosen) page->state_->setEmployee(*chosen);
    }(self, nav(), EmployerPickerScreen::Args{state_->entrepriseId(), UserAction::gererPointages}));
}

void ManualPointageFormPage::pickDate() {
    auto* dlg = new CalendarDialog(DateBounds::openingDate(state_->date(), sources_.hr.clock.now().toLocalTime().date()), false, DateBounds::first,
                                   DateBounds::last, this);
    ManualPointageFormState* st = state_.get();
    // The dialog closes with a variant that may hold no date. Both tests are needed: a text can be
    // convertible in type and still give an invalid date, which must not replace the current one.
    connect(dlg, &ModalOverlay::closed, st, [st](const QVariant& v) {
        if (v.canConvert<QDate>() && v.toDate().isValid()) st->setDate(v.toDate());
    });
    dlg->open();
}

void ManualPointageFormPage::pickTime(bool entree) {
    const std::optional<QTime>& current = entree ? state_->entree() : state_->sortie();
    // Opens on the time already chosen, or on the present local time when there is none. The
    // dialog's start is not stored, so closing it without an answer leaves an unset time unset.
    auto* dlg = new TimeDialog(current ? *current : sources_.hr.clock.now().toLocalTime().time(), QString(), this);
    ManualPointageFormState* st = state_.get();
    connect(dlg, &ModalOverlay::closed, st, [st, entree](const QVariant& v) {
        if (!v.isValid() || !v.canConvert<QTime>() || !v.toTime().isValid()) return;
        // The flag was copied when the dialog opened, so the answer goes to the field that was
        // tapped.
        if (entree) st->setEntree(v.toTime());
        else st->setSortie(v.toTime());
    });
    dlg->open();
}

void ManualPointageFormPage::save() {
    const ManualPointageFormState::Outcome outcome = state_->save();
    if (!outcome.saved) {
        // The state can refuse without a message, in which case the sheet stays as it is and
        // nothing is said.
        if (!outcome.message.isEmpty()) MakeForm::errorMessage(sources_.toasts, outcome.message, outcome.title);
        return;
    }
    MakeForm::successMessage(sources_.toasts, outcome.message, outcome.title);
    // The opener gets the saved id before the page leaves the stack, and back() stays last because
    // the page may not be used after it.
    if (answer_) answer_(outcome.id);
    nav().back();
}

int ManualPointageFormPage::sheetHeight() const {
    // At most 92 percent of the window, cut to whole pixels: a height of 800 allows 736.
    const int most = int(height() * 0.92);
    // As high as the fields need, the rest of the window above it.
    auto* body = panel()->findChild<QWidget*>(QStringLiteral("manualPointageForm"));
    auto* scroll = panel()->findChild<QWidget*>(QStringLiteral("manualPointageScroll"));
    // The scroll area's own hint does not tell how tall its content is, so it is taken out and the
    // form's hint put in. With a panel hint of 400 and a scroll hint of 250 the rest is 150; a
    // form of 500 then wants 150 + 500 + 8 = 658. A form of 700 would want 858, is held to 736 in
    // a window of 800, and scrolls. A part not found counts as 0.
    const int chrome = panel()->sizeHint().height() - (scroll ? scroll->sizeHint().height() : 0);
    const int wanted = chrome + (body ? body->sizeHint().height() : 0) + 8;
    return std::min(wanted, most);
}

void registerManualPointageScreen(HrUiSources sources) {
    ScreenPages<ManualPointageScreen>::add([sources](const ManualPointageScreen::Args& args, Navigator& nav,
                                                     ScreenPages<ManualPointageScreen>::Answer answer) -> QWidget* {
        // Checked at each opening, so the sheet is refused whichever page asks for it.
        if (!sources.hr.session.can(UserAction::gererPointages)) return nullptr;
        return new ManualPointageFormPage(sources, args, nav, [answer](QString id) { answer(std::move(id)); });
    });
}
