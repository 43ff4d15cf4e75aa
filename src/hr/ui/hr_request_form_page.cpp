/*
 * Joins a request form's widgets to its state object, which the page owns. A subclass makes its
 * fields with the helpers here and hands them to build(), which lays out the sheet and ties the
 * footer to the state's saving signal. Employee and date fields are rebuilt from the state
 * whenever it reports a change, so picks travel through the state and not from widget to widget.
 * save() runs the subclass's runSave() and either keeps the sheet open with an error or answers
 * and leaves.
 */
#include "hr/ui/hr_request_form_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "hr/employer_picker_screen.h"
#include "ui/clear_layout.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QtMath>

namespace {
QString hrfTr(const QString& key) { return AppTranslations::tr(key); }
}  // namespace

HrRequestFormPage::HrRequestFormPage(HrUiSources sources, Navigator& nav, HrRequestFormState* state, Look look, Answer answer,
                                     QWidget* parent)
    : ModuleSheetPage(nav, parent), sources_(sources), state_(state), look_(std::move(look)), answer_(std::move(answer)) {
    state_->setParent(this);
}

HrRequestFormPage::~HrRequestFormPage() = default;

// The footer is stored before savingChanged is connected, because the handler uses footer_ to lock
// Cancel and Save together while a save runs.
void HrRequestFormPage::build(const QList<QWidget*>& fields) {
    buildSheet({look_.name + QStringLiteral("FormPage"), look_.icon, hrfTr(look_.titleKey), hrfTr(look_.subtitleKey),
                look_.name + QStringLiteral("FormTitle"), look_.name + QStringLiteral("FormSubtitle")});
    const FormBody form = formBody(look_.name + QStringLiteral("Form"));
    QVBoxLayout* v = form.fields;
    v->addWidget(moduleFormSection(hrfTr(look_.sectionKey), look_.icon, fields));
    v->addStretch(1);
    addScrolled(form.widget, look_.name + QStringLiteral("FormScroll"));

    footer_ = addCancelSaveFooter([this] { save(); });
    connect(state_, &HrRequestFormState::savingChanged, this, [this](bool saving) { footer_->setEnabled(!saving); });
}

// The saving() test stops a second call that does not come through the disabled footer. On success
// back() comes last, so no member of the page is read after it leaves the stack.
void HrRequestFormPage::save() {
    if (state_->saving()) return;
    const HrRequestFormState::Outcome outcome = runSave();
    if (!outcome.saved()) {
        MakeForm::errorMessage(sources_.toasts, outcome.message, outcome.title);
        return;
    }
    if (answer_) answer_(outcome.id);
    MakeForm::successMessage(sources_.toasts, outcome.message, outcome.title);
    nav().back();
}

void HrRequestFormPage::pickEmployee() {
    if (!state_->canPickEmployee()) return;
    QPointer<HrRequestFormPage> self(this);
    // The lambda captures nothing and takes everything as parameters: a coroutine keeps its
    // parameters across co_await, while captures would die with the temporary lambda.
    runInBackground([](QPointer<HrRequestFormPage> page, Navigator& nav, EmployerPickerScreen::Args args) -> QCoro::Task<void> {
        auto picking = nav.open<EmployerPickerScreen>(std::move(args));
        const std::optional<Employer> chosen = co_await picking;
        // The page may be gone by the time the picker answers, which leaves the QPointer null.
        // Leaving the picker without a choice keeps the former employee.
        if (page && chosen) page->state_->setEmployee(*chosen);
    }(self, nav(), EmployerPickerScreen::Args{state_->entrepriseId(), look_.pickRight}));
}

QWidget* HrRequestFormPage::employeeField() {
    auto* holder = new QWidget;
    holder->setObjectName(look_.name + QStringLiteral("Employee"));
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    auto fill = [this, holder, l] {
        clearLayout(l);
        QPointer<HrRequestFormPage> self(this);
        QWidget* field = ModuleFormFields::employer(hrfTr(QStringLiteral("employee")), state_->employeeName(), [self] {
            if (self) self->pickEmployee();
        });
        field->setEnabled(state_->canPickEmployee());
        l->addWidget(field);
        Q_UNUSED(holder);
    };
    fill();
    // The holder is the connection's context, so the refills end when it is destroyed. The holder
    // itself stays in the form and just its content is replaced.
    connect(state_, &HrRequestFormState::changed, holder, fill);
    return holder;
}

QWidget* HrRequestFormPage::dateField(const QString& labelKey, const QString& name, std::function<std::optional<QDate>()> value,
                                      std::function<void(const QDate&)> picked) {
    auto* holder = new QWidget;
    holder->setObjectName(name);
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    auto fill = [this, l, labelKey, value, picked] {
        clearLayout(l);
        l->addWidget(ModuleFormFields::date(this, hrfTr(labelKey), picked, value()));
    };
    fill();
    connect(state_, &HrRequestFormState::changed, holder, fill);
    return holder;
}

QWidget* HrRequestFormPage::pair(QWidget* a, QWidget* b) {
    auto* w = new QWidget;
    auto* l = new QBoxLayout(mobile() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(a, 1, Qt::AlignTop);
    l->addWidget(b, 1, Qt::AlignTop);
    rows_ << l;
    return w;
}

QPlainTextEdit* HrRequestFormPage::lines(const QString& name, int count) {
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(name);
    Theme::setLook(edit, "module");
    edit->setTabChangesFocus(true);
    // Height is the text lines plus the document margin above and below, rounded up, and a fixed
    // allowance. With a line spacing of 16, a margin of 4 and 3 lines: 48 + 9 + 20 = 77 pixels.
    const int margin = 2 * qCeil(edit->document()->documentMargin()) + 1;
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * count + margin + 20);
    return edit;
}

void HrRequestFormPage::mobileChanged(bool phone) {
    // Turning the layouts that pair() recorded keeps the same field widgets, so what was typed
    // survives the change.
    for (QBoxLayout* r : rows_) r->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}
