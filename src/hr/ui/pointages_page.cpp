/*
 * Puts together the time entries page around a PointagesPageState that holds the filters, the
 * layout choice, the rights and the list model. Controls write to the state, and its
 * filtersChanged and layoutChanged signals come back to buildFilters and buildContent, which build
 * their part of the page anew. A resize calls the same two builders when the mobile or table form
 * no longer fits. Pickers run as background coroutines that write a choice back to the state only
 * if the page still exists.
 */
#include "hr/ui/pointages_page.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "hr/employer_picker_screen.h"
#include "hr/manual_pointage_screen.h"
#include "hr/pointages_page_state.h"
#include "hr/self_clock_screen.h"
#include "hr/ui/hr_routes.h"
#include "hr/ui/pointages_card_delegate.h"
#include "hr/ui/pointages_table_delegate.h"
#include "hr/ui/rh_filter_field.h"
#include "hr/ui/rh_missing_entreprise_banner.h"
#include "hr/ui/statut_tone.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "shell/ui/module_page_frame.h"
#include "ui/clear_layout.h"
#include "ui/date_range_picker.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString ppTr(const QString& key) { return AppTranslations::tr(key); }
}  // namespace

PointagesPage::PointagesPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : RhListPage(sources, nav, parent) {
    setObjectName(QStringLiteral("PointagesPage"));
    // Created before the widgets, because the banner, the frame and the action buttons below read
    // it right away.
    state_ = new PointagesPageState(PointagesPageSources{sources.hr, sources.store, statutTone}, std::move(shop), this);
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(12, 8, 12, 0);
    body->setSpacing(8);
    if (state_->entrepriseId().isEmpty()) body->addWidget(new RhMissingEntrepriseBanner(content));
    filtersHost_ = new QVBoxLayout;
    filtersHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(filtersHost_);
    body->addLayout(listHost(), 1);

    setUpFrame(content, ppTr(QStringLiteral("timesheets")), state_->shop(), QStringLiteral("pointagesLayout"),
               [this] { state_->toggleLayout(); });
    // The rights are read once here to decide which buttons exist; openTerminals, openManualForm
    // and openSelfClock are public and check them again at each call.
    if (state_->canManage()) {
        frame()->addBarAction(QStringLiteral("lan"), QStringLiteral("pointagesDevices"), ppTr(QStringLiteral("biometric_devices")),
                              [this] { openTerminals(); });
        addFab(ppTr(QStringLiteral("add_timesheet")), QStringLiteral("pointagesAdd"), [this] { openManualForm(); });
    }
    if (state_->canClock())
        frame()->addBarAction(QStringLiteral("touch_app"), QStringLiteral("pointagesSelfClock"), ppTr(QStringLiteral("self_clock_title")),
                             [this] { openSelfClock(); });

    // Each signal rebuilds only its own part: a new filter leaves the list widgets in place, and a
    // layout switch leaves the filter panel. The direct calls below do the first build.
    connect(state_, &PointagesPageState::filtersChanged, this, &PointagesPage::buildFilters);
    connect(state_, &PointagesPageState::layoutChanged, this, &PointagesPage::buildContent);
    buildFilters();
    buildContent();
}

PointagesPage::~PointagesPage() = default;

// Clears the host and builds a new panel from the state's current period and employee, so the
// fields need no updating of their own. filtersMobile_ records the orientation used, for
// resizeEvent to compare.
void PointagesPage::buildFilters() {
    clearLayout(filtersHost_);
    auto* row = new QWidget;
    // Side by side the period did not fit a phone's half width: stacked there.
    filtersMobile_ = mobile();
    auto* h = new QBoxLayout(filtersMobile_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    auto* period = new RhDateRangeFilterField(ppTr(QStringLiteral("period")), docdb::Value(state_->periodStart()),
                                              docdb::Value(state_->periodEnd()), [this] { pickPeriod(); });
    period->setObjectName(QStringLiteral("pointagesPeriod"));
    // Without an employee filter both stay empty: the field gets no name and no clear action.
    std::optional<QString> name;
    std::function<void()> clear;
    if (state_->employeeFilter()) {
        name = state_->employeeFilter()->nom;
        clear = [this] { state_->clearEmployeeFilter(); };
    }
    auto* employee = new RhEmployerFilterField(ppTr(QStringLiteral("employee")), name, [this] { pickEmployee(); }, clear);
    employee->setObjectName(QStringLiteral("pointagesEmployee"));
    h->addWidget(period, 1);
    h->addWidget(employee, 1);
    filtersHost_->addWidget(ModulePageUi::filterPanel(row));
}

void PointagesPage::buildContent() {
    const bool phone = mobile();
    const bool table = state_->showTable(phone);
    beginList(phone, table);
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("schedule");
    texts.emptyTitle = ppTr(QStringLiteral("no_timesheet_yet"));
    // The delegates ask for the right when they paint or take a tap, so a change of rights shows
    // at the next paint without a rebuild. The QPointer makes the answer false once the state is
    // gone.
    QPointer<PointagesPageState> st(state_);
    auto manage = [st] { return st && st->canManage(); };
    auto validate = [this](int row) { state_->validate(row); };
    if (table) {
        QListView* rows = tableRows(QStringLiteral("pointagesTable"));
        auto* delegate = new PointagesTableDelegate(&sources_.images, manage, rows);
        rows->setItemDelegate(delegate);
        rows->setMouseTracking(true);
        connect(delegate, &PointagesTableDelegate::validateTapped, this, validate);
        addTable(rows, state_->list(),
                 headerCells(PointagesTableDelegate::headerKeys(), PointagesTableDelegate::flexes(), PointagesTableDelegate::alignments()),
                 QStringLiteral("pointagesTableCard"), PointagesTableDelegate::minimumWidth, texts, QStringLiteral("pointagesListStatus"));
        return;
    }
    auto* delegate = new PointagesCardDelegate(&sources_.images, manage);
    connect(delegate, &PointagesCardDelegate::validateTapped, this, validate);
    QWidget* cards = ModulePageUi::modelList(state_->list(), texts, {}, nullptr, delegate);
    cards->setObjectName(QStringLiteral("pointagesCards"));
    listHost()->addWidget(cards, 1);
}

void PointagesPage::pickPeriod() {
    QPointer<PointagesPage> self(this);
    const DateRange current{state_->periodStart().date(), state_->periodEnd().date()};
    // The lambda captures nothing and takes parameters instead: a coroutine keeps its parameters
    // in its own frame, while captures would die with this temporary closure once the coroutine is
    // suspended.
    runInBackground([](QPointer<PointagesPage> page, DateRange range) -> QCoro::Task<void> {
        // The last day on offer is today in local time: 23:30 UTC on the 4th is already the 5th at
        // UTC+1.
        const QDate today = page->sources_.hr.clock.now().toLocalTime().date();
        auto picking = DateRangePicker::pick(page, range, DateBounds::first, today);
        const std::optional<DateRange> chosen = co_await picking;
        // A dismissed picker gives no range and leaves the period as it was; the page may also
        // have been closed during the wait.
        if (page && chosen) page->state_->setPeriod(chosen->start, chosen->end);
    }(self, current));
}

void PointagesPage::pickEmployee() {
    if (state_->entrepriseId().isEmpty()) return;
    QPointer<PointagesPage> self(this);
    runInBackground([](QPointer<PointagesPage> page, Navigator& nav, EmployerPickerScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<EmployerPickerScreen>(std::move(args));
        const std::optional<Employer> chosen = co_await opening;
        if (page && chosen) page->state_->setEmployeeFilter(*chosen);
    }(self, nav_, EmployerPickerScreen::Args{state_->entrepriseId(), UserAction::consulterPointages}));
}

void PointagesPage::openManualForm() {
    if (!state_->canManage()) return;
    // The form's result is not used here, so the coroutine needs only the navigator and its
    // arguments, not a pointer to the page.
    runInBackground([](Navigator& nav, ManualPointageScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<ManualPointageScreen>(std::move(args));
        co_await opening;
    }(nav_, ManualPointageScreen::Args{state_->shop()}));
}

void PointagesPage::openTerminals() {
    if (!state_->canManage()) return;
    nav_.pushPage(PointageDevicesPageArgs{state_->shop()});
}

void PointagesPage::openSelfClock() {
    if (!state_->canClock()) return;
    QPointer<PointagesPage> self(this);
    runInBackground([](QPointer<PointagesPage> page) -> QCoro::Task<void> {
        // Both references are taken before the first wait, because page may be null after it and
        // the toast for a missing employee is still shown then.
        ToastCenter& toasts = page->sources_.toasts;
        Navigator& nav = page->nav_;
        auto finding = page->state_->selfClockTarget();
        const PointagesPageState::SelfClockTarget target = co_await finding;
        if (!target.employee) {
            MakeForm::errorMessage(toasts, ppTr(target.messageKey), ppTr(target.titleKey));
            co_return;
        }
        if (!page) co_return;
        auto opening = nav.open<SelfClockScreen>(SelfClockScreen::Args{*target.employee});
        co_await opening;
    }(self));
}

void PointagesPage::resizeEvent(QResizeEvent* event) {
    RhListPage::resizeEvent(event);
    // The filters depend on the mobile width alone, the list also on showTable, so each is
    // compared and rebuilt apart; a resize that changes neither keeps the existing widgets.
    if (mobile() != filtersMobile_) buildFilters();
    if (mobile() != builtMobile() || state_->showTable(mobile()) != tableShown()) buildContent();
}
