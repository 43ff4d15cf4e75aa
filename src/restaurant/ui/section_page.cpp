/*
 * Builds the floor plan page and keeps it in step with its SectionPageState. User actions go to
 * the state; its changed signal leads to rebuild(), which discards the zones, makes new ones from
 * the state's areas and picks the spinner, the empty view or the zones. layoutZones() then spreads
 * the zones over one or two columns, and runs again on resizes. Zones hold no page logic: they
 * call back through the Actions that rebuild() fills in, and the handlers open sheets or pass a
 * drop to the state.
 */
#include "restaurant/ui/section_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "restaurant/section_page_state.h"
#include "restaurant/ui/section_zone.h"
#include "session/session_user_source.h"
#include "shell/ui/module_page_frame.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The customers' tab: the floor plan belongs with the shop's people and places.
constexpr int kTabIndex = 3;
}  // namespace

SectionPage::SectionPage(Navigator& nav, const FloorScreenSources& sources, ToastCenter& toasts, Boutique shop, QWidget* parent)
    : QWidget(parent), state_(new SectionPageState(sources.floor(), sources.bookings(), std::move(shop), this)), toasts_(toasts) {
    setObjectName(QStringLiteral("SectionPage"));
    // The shop parameter has been moved into the state by now, so here and below the shop is read
    // back through state_->shop().
    sources.session.followUpdates(&state_->shop());
    // Read once for the whole page: the create button's existence and the floating buttons'
    // visibility are settled here, and rebuild() does not look at them again.
    const bool may = state_->canChange();

    content_ = new QWidget;
    auto* body = new QVBoxLayout(content_);
    body->setContentsMargins(15, 12, 15, 0);
    body->setSpacing(10);

    auto* header = new Card(content_);
    header->setObjectName(QStringLiteral("floorHeader"));
    auto* hl = new QVBoxLayout(header);
    hl->setContentsMargins(Card::shadowMargins() + QMargins(14, 12, 14, 12));
    hl->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(Icons::label(QStringLiteral("restaurant"), Theme::brand, 24, header));
    titleRow->addWidget(HeadingKit::label(T("floor_plan"), HeadingKit::heading(17), header));
    modeBadge_ = new QLabel(T("edit_mode"), header);
    modeBadge_->setObjectName(QStringLiteral("floorEditBadge"));
    Theme::setLook(modeBadge_, "amberTag");
    titleRow->addWidget(modeBadge_);
    titleRow->addStretch(1);
    hl->addLayout(titleRow);
    search_ = new QLineEdit(header);
    search_->setObjectName(QStringLiteral("search"));
    MakeForm::formDecoration(search_, T("search_section_or_table"), 10, false, QStringLiteral("search"));
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) { state_->setSearch(t); });
    hl->addWidget(search_);
    body->addWidget(header);

    notice_ = new QLabel(T("floor_drag_hint"), content_);
    notice_->setObjectName(QStringLiteral("floorDragHint"));
    notice_->setWordWrap(true);
    Theme::setLook(notice_, "infoBox");
    body->addWidget(notice_);

    auto* holder = new QWidget(content_);
    stack_ = new QStackedLayout(holder);
    spinner_ = new QWidget;
    auto* sl = new QVBoxLayout(spinner_);
    sl->addWidget(new Spinner(32, 3, Theme::brand), 0, Qt::AlignCenter);
    stack_->addWidget(spinner_);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("floorZones"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    zonesBody_ = new QWidget;
    zonesBody_->setAutoFillBackground(false);
    auto* zl = new QVBoxLayout(zonesBody_);
    zl->setContentsMargins(0, 0, 0, 96);  // room under the last zone for the floating buttons
    grid_ = new QGridLayout;
    grid_->setSpacing(15);
    zl->addLayout(grid_);
    zl->addStretch(1);
    scroll->setWidget(zonesBody_);
    zonesView_ = scroll;
    stack_->addWidget(zonesView_);
    // Stays null for a user who may not change the plan, and the empty view is then built without
    // a button.
    QPushButton* create = nullptr;
    if (may) {
        create = new QPushButton(Icons::icon(QStringLiteral("add"), Theme::onBrand, 18), T("create_section"));
        create->setObjectName(QStringLiteral("floorCreateSection"));
        create->setCursor(Qt::PointingHandCursor);
        Theme::setLook(create, "primary");
        connect(create, &QPushButton::clicked, this, [this] { openSectionSheet(std::nullopt); });
    }
    empty_ = ModulePageUi::emptyState(QStringLiteral("restaurant"), T("floor_no_section_found"), create, T("floor_no_section_hint"));
    empty_->setObjectName(QStringLiteral("floorEmpty"));
    stack_->addWidget(empty_);
    body->addWidget(holder, 1);

    fabs_ = new QWidget(content_);
    fabs_->setObjectName(QStringLiteral("floorFabs"));
    auto* fl = new QHBoxLayout(fabs_);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(12);
    // The tooltip set below is also the button's stored label: layoutZones() clears the text on a
    // phone and restores it from the tooltip, so a button added here without a tooltip would end
    // up blank.
    QPushButton* addTable = ModulePageUi::fab(T("add_table"), [this] { openTableSheet(std::nullopt); }, QStringLiteral("table_restaurant"));
    addTable->setObjectName(QStringLiteral("floorAddTable"));
    addTable->setToolTip(T("add_table"));
    QPushButton* addSection = ModulePageUi::fab(T("add_section"), [this] { openSectionSheet(std::nullopt); }, QStringLiteral("add"));
    addSection->setObjectName(QStringLiteral("floorAddSection"));
    addSection->setToolTip(T("add_section"));
    Theme::setLook(addSection, "fab infoFill");
    fl->addWidget(addTable);
    fl->addWidget(addSection);
    fabs_->setVisible(may);
    // The floating buttons lie over content_ outside its layout, so nothing moves them when it
    // changes size. The filter catches resizes of content_ that come without one of the page
    // itself.
    content_->installEventFilter(this);

    ModulePageSetup setup;
    setup.title = state_->shop().nom.toUpper();
    setup.shop = state_->shop();
    setup.tabIndex = kTabIndex;
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    modeButton_ = frame_->addBarAction(QStringLiteral("edit"), QStringLiteral("floorEditMode"), T("edit_mode"),
                                       [this] { state_->toggleEditMode(); });
    frame_->addBarAction(QStringLiteral("refresh"), QStringLiteral("floorRefresh"), T("refresh"),
                         [this] { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("floor plan load"))); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    // The first rebuild() is called by hand, so the page has a valid view before the state reports
    // anything. It needs modeButton_, so it has to come after the frame and its bar actions are
    // made.
    connect(state_, &SectionPageState::changed, this, &SectionPage::rebuild);
    rebuild();
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("floor plan load")));
}

// Measures the top-level window and not the page, so the choice follows the device class even when
// the page fills just a part of the window. The result is 1 or 2, which layoutZones() relies on.
int SectionPage::columns() const {
    const QWidget* w = window();
    const QSize size = w ? w->size() : this->size();
    return isMobile(ScreenMetrics{QSizeF(size), 1.0}) ? 1 : 2;
}

// Recreates the zones on every change, so a zone can treat the tables and reservations it read at
// construction as fixed. Pointers to zones or tiles must not be kept across this call.
void SectionPage::rebuild() {
    const bool edit = state_->editMode();
    modeBadge_->setVisible(edit);
    notice_->setVisible(edit);
    modeButton_->setIcon(Icons::icon(edit ? QStringLiteral("visibility") : QStringLiteral("edit"), Theme::onBrand, 22));
    modeButton_->setToolTip(T(edit ? "view_mode" : "edit_mode"));

    // deleteLater() leaves the old zones alive until control is back in the event loop, so a zone
    // or tile whose handler led here is not freed under its own code.
    for (SectionZone* z : std::as_const(zones_)) z->deleteLater();
    zones_.clear();
    SectionZone::Actions actions;
    actions.edit = [this](const Section& s) { openSectionSheet(s); };
    actions.addTables = [this](const Section& s) { openTableSheet(s); };
    actions.remove = [this](const Section& s) { askDeleteSection(s); };
    actions.tableTapped = [this](const TableSection& t, const Section& s) { openTableOptions(t, s); };
    actions.dropped = [this](const QString& id, const Section& target) { dropped(id, target); };
    for (const Section& s : state_->areas()) zones_ << new SectionZone(*state_, s, actions, zonesBody_);
    // Zero matches no result of columns(), so layoutZones() cannot take its early return and the
    // new zones do get placed in the grid.
    shownColumns_ = 0;
    layoutZones();

    // The spinner is for a load with nothing to show yet. A refresh with areas already present
    // keeps them in view, and the empty view waits until loading has ended.
    if (state_->loading() && state_->areas().empty()) stack_->setCurrentWidget(spinner_);
    else if (state_->areas().empty()) stack_->setCurrentWidget(empty_);
    else stack_->setCurrentWidget(zonesView_);
}

// The button labels and position are refreshed on each call; the grid is rearranged only when the
// column count differs from the one last laid out, which keeps a continuous window resize cheap.
void SectionPage::layoutZones() {
    const int cols = columns();
    // A phone keeps the two floating buttons to their icons, so both fit beside each other.
    for (QPushButton* b : fabs_->findChildren<QPushButton*>()) b->setText(cols == 1 ? QString() : b->toolTip());
    ModulePageUi::placeFab(fabs_);
    if (cols == shownColumns_) return;
    shownColumns_ = cols;
    // Fills row by row: with two columns, zone 3 goes to row 1, column 1; with one column it goes
    // to row 3, column 0.
    for (int i = 0; i < zones_.size(); ++i) {
        grid_->removeWidget(zones_[i]);
        grid_->addWidget(zones_[i], i / cols, i % cols);
    }
    // Both columns are set each time, because a grid keeps old stretches: going from two columns
    // to one, column 1 would otherwise still claim half the width.
    for (int c = 0; c < 2; ++c) grid_->setColumnStretch(c, c < cols ? 1 : 0);
}

void SectionPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutZones();
    ModulePageUi::placeFab(fabs_);
}

bool SectionPage::eventFilter(QObject* watched, QEvent* e) {
    if (watched == content_ && e->type() == QEvent::Resize) ModulePageUi::placeFab(fabs_);
    return QWidget::eventFilter(watched, e);
}

void SectionPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    ModulePageUi::placeFab(fabs_);
}

// Turns the state's answer into a toast. A move is confirmed and a refusal shown if it has a
// reason; a refusal without a message, or another outcome, passes silently. The zones are not
// touched here, as they follow the state's changed signal.
void SectionPage::dropped(const QString& tableId, const Section& target) {
    QString message;
    const SectionPageState::Drop d = state_->dropTable(tableId, target.id, &message);
    if (d == SectionPageState::Drop::moved) MakeForm::successMessage(toasts_, message, T("success"));
    else if (d == SectionPageState::Drop::refused && !message.isEmpty()) MakeForm::errorMessage(toasts_, message, T("error"));
}
