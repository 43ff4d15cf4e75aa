#include "hr/ui/hr_request_form_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "hr/employer_picker_screen.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/heading_kit.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextDocument>
#include <QtMath>

namespace {
QString hrfTr(const QString& key) { return AppTranslations::tr(key); }
}  // namespace

HrRequestFormPage::HrRequestFormPage(HrUiSources sources, Navigator& nav, HrRequestFormState* state, Look look, Answer answer,
                                     QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav), state_(state), look_(std::move(look)), answer_(std::move(answer)) {
    state_->setParent(this);
    setObjectName(look_.name + QStringLiteral("FormPage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    mobile_ = ListPageViews::windowIsMobile(this);
}

HrRequestFormPage::~HrRequestFormPage() = default;

void HrRequestFormPage::build(const QList<QWidget*>& fields) {
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("formSheet"));
    Theme::setLook(panel_, "sheetTop");
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    auto* l = new QVBoxLayout(panel_);
    l->setContentsMargins(0, 0, 0, 8);
    l->setSpacing(4);
    l->addWidget(HeadingKit::sheetHandle());
    CheckoutUiTheme::SheetOptions opts;
    opts.compact = mobile_;
    QWidget* header = CheckoutUiTheme::sheetHeader(look_.icon, hrfTr(look_.titleKey), opts);
    header->setObjectName(look_.name + QStringLiteral("FormTitle"));
    l->addWidget(header);
    auto* subtitle = new QLabel(hrfTr(look_.subtitleKey), panel_);
    subtitle->setObjectName(look_.name + QStringLiteral("FormSubtitle"));
    subtitle->setWordWrap(true);
    subtitle->setContentsMargins(20, 0, 20, 0);
    Theme::setText(subtitle, 13, 500, Theme::Tone::slate);
    l->addWidget(subtitle);

    auto* body = new QWidget;
    body->setObjectName(look_.name + QStringLiteral("Form"));
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(16, 8, 16, 8);
    v->setSpacing(12);
    v->addWidget(moduleFormSection(hrfTr(look_.sectionKey), look_.icon, fields));
    v->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(look_.name + QStringLiteral("FormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    l->addWidget(scroll, 1);

    QPointer<HrRequestFormPage> self(this);
    footer_ = ModuleFormFields::footer([self] { if (self) self->nav_.back(); }, [self] { if (self) self->save(); }, false);
    footer_->setContentsMargins(16, 0, 16, 0);
    l->addWidget(footer_);
    connect(state_, &HrRequestFormState::savingChanged, this, [this](bool saving) { footer_->setEnabled(!saving); });
}

void HrRequestFormPage::save() {
    if (state_->saving()) return;
    const HrRequestFormState::Outcome outcome = runSave();
    if (!outcome.saved()) {
        MakeForm::errorMessage(sources_.toasts, outcome.message, outcome.title);
        return;
    }
    if (answer_) answer_(outcome.id);
    MakeForm::successMessage(sources_.toasts, outcome.message, outcome.title);
    nav_.back();
}

void HrRequestFormPage::pickEmployee() {
    if (!state_->canPickEmployee()) return;
    QPointer<HrRequestFormPage> self(this);
    runInBackground([](QPointer<HrRequestFormPage> page, Navigator& nav, EmployerPickerScreen::Args args) -> QCoro::Task<void> {
        auto picking = nav.open<EmployerPickerScreen>(std::move(args));
        const std::optional<Employer> chosen = co_await picking;
        if (page && chosen) page->state_->setEmployee(*chosen);
    }(self, nav_, EmployerPickerScreen::Args{state_->entrepriseId(), look_.pickRight}));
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
    auto* l = new QBoxLayout(mobile_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, w);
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
    const int margin = 2 * qCeil(edit->document()->documentMargin()) + 1;
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * count + margin + 20);
    return edit;
}

void HrRequestFormPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void HrRequestFormPage::place() {
    if (!panel_) return;
    const bool phone = ListPageViews::windowIsMobile(this);
    if (phone != mobile_) {
        mobile_ = phone;
        for (QBoxLayout* r : rows_) r->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    }
    const int w = std::min(width(), BottomSheet::maxPanelWidth);
    const int h = std::max(0, height() - topGap);
    panel_->setGeometry((width() - w) / 2, height() - h, w, h);
}
