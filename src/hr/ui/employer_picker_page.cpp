/*
 * Shows a company's employees in a panel at the bottom of the page and hands the chosen one to
 * whoever opened it. The search text goes to EmployerPickerState, whose list model feeds the
 * cards. A tapped row is looked up in that state, answered, and then the page goes back. The right
 * to see the list is checked at registration, before a page is made.
 */
#include "hr/ui/employer_picker_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "hr/employer_picker_state.h"
#include "session/session_user_source.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

EmployerPickerPage::EmployerPickerPage(HrSources sources, const EmployerPickerScreen::Args& args, Navigator& nav, Answer answer,
                                       QWidget* parent)
    : QWidget(parent),
      state_(std::make_unique<EmployerPickerState>(sources, args.entrepriseId)),
      nav_(nav),
      answer_(std::move(answer)) {
    setObjectName(QStringLiteral("employerPickerPage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("employerPickerSheet"));
    Theme::setLook(panel_, "sheetTop");
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    auto* l = new QVBoxLayout(panel_);
    l->setContentsMargins(16, 0, 16, 12);
    l->setSpacing(10);
    l->addWidget(HeadingKit::sheetHandle());
    auto* heading = new QLabel(AppTranslations::tr(QStringLiteral("choose_employee")), panel_);
    heading->setObjectName(QStringLiteral("employerPickerHeading"));
    Theme::setText(heading, 18, 700, Theme::Tone::ink);
    l->addWidget(heading);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("employerPickerSearch"));
    Theme::setLook(search_, "module");
    EmployerPickerState* st = state_.get();
    // textChanged also fires when the text is set or cleared by code, so the list follows the
    // field in every case.
    connect(search_, &QLineEdit::textChanged, st, &EmployerPickerState::setSearchText);
    l->addWidget(ModulePageUi::fieldDecoration(search_, AppTranslations::tr(QStringLiteral("search_employee")), QStringLiteral("search")));
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("person");
    texts.emptyTitle = AppTranslations::tr(QStringLiteral("no_employee_found"));
    QWidget* list = ModulePageUi::modelList(state_->list(), texts, [this](int row) { choose(row); });
    list->setObjectName(QStringLiteral("employerPickerList"));
    l->addWidget(list, 1);
}

// Defined where EmployerPickerState is complete, as unique_ptr needs to delete it.
EmployerPickerPage::~EmployerPickerPage() = default;

// A row that no longer has an employee, for instance after the list changed, is ignored and the
// picker stays open.
void EmployerPickerPage::choose(int row) {
    const std::optional<Employer> e = state_->employerAt(row);
    if (!e) return;
    if (answer_) answer_(*e);
    nav_.back();
}

// The panel is in no layout, so it is placed by hand: centred, with its bottom on the page's. For
// a height of 800 it is 704 tall and starts at 96.
void EmployerPickerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = std::min(width(), BottomSheet::maxPanelWidth);
    const int h = int(height() * 0.88);
    panel_->setGeometry((width() - w) / 2, height() - h, w, h);
}

void registerEmployerPickerScreen(HrSources sources) {
    ScreenPages<EmployerPickerScreen>::add([sources](const EmployerPickerScreen::Args& args, Navigator& nav,
                                                     ScreenPages<EmployerPickerScreen>::Answer answer) -> QWidget* {
        // Without a company or the caller's right, no page is built.
        if (args.entrepriseId.isEmpty() || !sources.session.can(args.right)) return nullptr;
        return new EmployerPickerPage(sources, args, nav, [answer](Employer e) { answer(std::move(e)); });
    });
}
