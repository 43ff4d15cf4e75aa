/*
 * Runs the expenses screen: it lists the movements of a period as cards or as a table, with day
 * navigation, a stats strip and filters above them, and opens the sheets for recording, editing,
 * cancelling and printing. DepensePageState holds the data and the filters; user actions call it,
 * and its signals make the page rebuild the affected pieces. relayout() is the central step: it
 * settles layout_ and showsTable_ before the rebuild methods read them. Callbacks given to sheets
 * and dialogs hold a QPointer to the page, because they can run after it is gone. The route checks
 * the shop and the user's right before a page is made.
 */
#include "expenses/ui/depense_page.h"

#include "catalogue/produit_image_loader.h"
#include "expenses/depense_entry_state.h"
#include "expenses/depense_keys.h"
#include "expenses/depense_rows.h"
#include "expenses/ui/depense_detail_sheet.h"
#include "expenses/ui/depense_entry_sheet.h"
#include "expenses/ui/depense_filters_view.h"
#include "expenses/ui/depense_print_sheet.h"
#include "expenses/ui/depense_row_delegate.h"
#include "expenses/ui/depense_stats_view.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/card_delegate.h"
#include "ui/chip.h"
#include "ui/clear_layout.h"
#include "ui/date_fields.h"
#include "ui/entrance_animation.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pos_mobile_list_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/route_table.h"
#include "ui/surfaces.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"
#include "ui/wait_overlay.h"

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kExpensesTab = 4;
using Layout = DepensePageState::Layout;

// The list keeps room under its last movement for the floating button.
class MovementList : public QListView {
public:
    MovementList() { setViewportMargins(0, 4, 0, 96); }
};

}  // namespace

// The state is created first because the title, the bar actions and the floating button depend on
// it. The widgets that stay for the page's life are built here; the date strip, stats, chips,
// filter card and list come from the relayout at the end, once the bar and the signal connections
// exist.
DepensePage::DepensePage(DepensePageSources sources, DepensePageArgs args, Navigator& nav, ProduitImageLoader& images,
                         ToastCenter& toasts, FilePicker& picker, QWidget* parent)
    : QWidget(parent), state_(new DepensePageState(std::move(sources), std::move(args), this)), nav_(nav), picker_(picker),
      images_(images), toasts_(toasts) {
    setObjectName(QStringLiteral("DepensePage"));
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("depenseContent"));
    auto* body = new QVBoxLayout(content_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    // loading_ and main_ sit side by side in the same layout, and relayout() shows one or the
    // other according to the state's isLoading().
    loading_ = new QWidget(content_);
    loading_->setObjectName(QStringLiteral("depenseLoading"));
    auto* ll = new QVBoxLayout(loading_);
    ll->addStretch(1);
    ll->addWidget(new Spinner(36, 3, Theme::brand), 0, Qt::AlignHCenter);
    auto* loadingText = new QLabel(T("loading_data"), loading_);
    Theme::setLook(loadingText, "muted");
    ll->addWidget(loadingText, 0, Qt::AlignHCenter);
    ll->addStretch(1);
    body->addWidget(loading_, 1);

    main_ = new QWidget(content_);
    main_->setObjectName(QStringLiteral("depenseMain"));
    auto* mv = new QVBoxLayout(main_);
    mv->setContentsMargins(0, 0, 0, 0);
    mv->setSpacing(4);
    // These five layouts are permanent slots. The rebuild methods replace the widget inside a
    // slot, so a piece comes back in its own place whatever the order of the rebuilds. The list
    // alone has a stretch, so it takes the height the others leave.
    for (QVBoxLayout** host : {&stripHost_, &statsHost_, &chipsHost_, &filtersHost_, &listHost_}) {
        *host = new QVBoxLayout;
        (*host)->setContentsMargins(0, 0, 0, 0);
        mv->addLayout(*host, host == &listHost_ ? 1 : 0);
    }
    body->addWidget(main_, 1);

    ModulePageSetup setup;
    setup.title = AppTranslations::tr(state_->titleKey(false));
    setup.shop = state_->shop();
    setup.withDrawer = state_->showDrawer();
    setup.tabIndex = kExpensesTab;
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    // The wide window's actions, in their order; the compact window's overflow menu.
    wideActions_ << frame_->addBarAction(QStringLiteral("print"), QStringLiteral("depensePrint"), T("print"),
                                         [this] { showPrintOptions(); });
    viewToggle_ = frame_->addBarAction(QStringLiteral("view_module"), QStringLiteral("depenseViewToggle"), QString(),
                                       [this] { state_->toggleView(); });
    wideActions_ << viewToggle_;
    // Without the right, or in an archive, the settings action is not created at all, in the bar
    // or in the overflow menu. Both are decided here once, so a later change of the right does not
    // alter an open page.
    const bool types = state_->canManageTypes() && !state_->archiveMode();
    const docdb::Map shopArgs = ModuleArgs::forShop(state_->shop());
    if (types)
        wideActions_ << frame_->addBarAction(QStringLiteral("category"), QStringLiteral("depenseTypes"), T("settings"),
                                             [this, shopArgs] { nav_.push(ModuleRoutes::typeMouvementCash, shopArgs); });
    wideActions_ << frame_->addBarAction(QStringLiteral("chevron_left"), QStringLiteral("previousDay"), T("previous_day"),
                                         [this] { state_->updateDateRange(-1); });
    auto* pill = new QLabel;
    pill->setObjectName(QStringLiteral("periodPill"));
    pill->setTextFormat(Qt::PlainText);
    Theme::setLook(pill, "glassPill");
    periodPill_ = pill;
    frame_->addBarWidget(pill);
    wideActions_ << pill;
    wideActions_ << frame_->addBarAction(QStringLiteral("chevron_right"), QStringLiteral("nextDay"), T("next_day"),
                                         [this] { state_->updateDateRange(1); });
    QList<PosMobileListUi::MenuEntry> menu{{QStringLiteral("print"), T("print"), [this] { showPrintOptions(); }}};
    if (types)
        menu.append({QStringLiteral("category"), T("settings"),
                     [this, shopArgs] { nav_.push(ModuleRoutes::typeMouvementCash, shopArgs); }});
    overflow_ = PosMobileListUi::appBarOverflowMenu(menu);
    frame_->addBarWidget(overflow_);

    // An archive takes no new movements, so the button is not made; placeFab() copes with its
    // absence.
    if (!state_->archiveMode()) {
        fab_ = ModulePageUi::fab(T("expense_new_operation"), [this] { newOperation(); });
        fab_->setObjectName(QStringLiteral("depenseNewOperation"));
        // The button is a child of content_ but belongs to no layout, so it floats over the list.
        // It has to be placed by hand, which is why content_ gets an event filter that watches for
        // its resizes.
        fab_->setParent(content_);
    }
    content_->installEventFilter(this);

    // The forced relayout swaps the loading view for the content, or back. It must come before the
    // entrance animation, which plays on main_ and needs the rebuilt pieces in its layout.
    connect(state_, &DepensePageState::loadingChanged, this, [this] {
        relayout(true);
        // Once, when the first load ends.
        if (!state_->isLoading() && !entered_) {
            entered_ = true;
            EntranceAnimation::play(state_->clock(), main_, qobject_cast<QBoxLayout*>(main_->layout()));
        }
    });
    // A change of filter or data refreshes the pieces around the list, while a live list keeps its
    // view and its scroll position. The list area is rebuilt when the card or table choice has
    // moved, and on each change in an archive, where rebuildList() itself picks between spinner,
    // error, empty state and rows.
    connect(state_, &DepensePageState::changed, this, [this] {
        rebuildStats();
        rebuildChips();
        rebuildFilterCard();
        updatePeriodTexts();
        if (state_->archiveMode() || state_->showTable(layout_) != showsTable_) relayout(true);
    });
    // list_ is null while an archive shows its spinner, error or empty state, so there may be
    // nothing to scroll.
    connect(state_, &DepensePageState::listRestarted, this, [this] {
        if (list_) list_->scrollToTop();
    });
    relayout(true);
}

DepensePage::~DepensePage() = default;

void DepensePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Watches two widgets: content_, to keep the floating button in place, and the list's viewport, to
// refit the row count and catch taps. Returning true for a handled left release keeps it from the
// list view; other events go on as usual.
bool DepensePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize) placeFab();
    if (list_ && watched == list_->viewport()) {
        if (event->type() == QEvent::Resize) fitWantedRows();
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton && tapAt(me->position().toPoint())) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Without force, it does nothing while the layout and the card or table choice stay the same, so
// resizing within one layout rebuilds nothing. Force is for changes that these two values do not
// show, such as the end of loading.
void DepensePage::relayout(bool force) {
    const QWidget* w = window();
    // The visible window's size decides, since the page can be smaller than its window; until the
    // window is shown, the page's own size stands in.
    const QSize size = w && w->isVisible() ? w->size() : this->size();
    const bool phone = isMobile(ScreenMetrics{QSizeF(size), 1.0});
    const Layout layout = DepensePageState::layoutFor(size.width(), phone);
    const bool table = state_->showTable(layout);
    if (!force && laidOut_ && layout == layout_ && table == showsTable_) return;
    // Must be worked out before laidOut_ and layout_ are overwritten just below, otherwise a
    // change of layout would go unnoticed.
    const bool chromeChanged = !laidOut_ || layout != layout_;
    laidOut_ = true;
    layout_ = layout;
    showsTable_ = table;
    const bool compact = layout_ != Layout::wide;
    frame_->setTitle(AppTranslations::tr(state_->titleKey(compact)));
    frame_->setTitleLook(compact ? "appBarTitleSmall" : "appBarTitleMedium");
    for (QWidget* a : wideActions_) a->setVisible(!compact);
    overflow_->setVisible(compact);
    if (viewToggle_) {
        viewToggle_->setIcon(Icons::icon(state_->isTableView() ? QStringLiteral("view_module") : QStringLiteral("view_list"),
                                         Theme::onBrand, 22));
        viewToggle_->setToolTip(state_->isTableView() ? T("grid_view") : T("table_view"));
    }
    loading_->setVisible(state_->isLoading());
    main_->setVisible(!state_->isLoading());
    // The filter fields are arranged for one layout, so a new layout needs a new body, and -1
    // makes the stored count differ from a real one. Switching between cards and table does not
    // come through here, so the filter fields are kept then.
    if (chromeChanged) {
        filterCount_ = -1;
        dropWidget(filterCard_);
        filters_ = nullptr;
    }
    rebuildChrome();
    rebuildList();
    placeFab();
}

// The common placement runs first and the shift is relative to it. Calling this again does not add
// up the 8 pixels, as long as the common placement sets the position afresh.
void DepensePage::placeFab() {
    if (!fab_) return;
    ModulePageUi::placeFab(fab_);
    // A little higher on compact windows, clear of the list's end.
    if (layout_ != Layout::wide) fab_->move(fab_->x(), fab_->y() - 8);
}

// Rebuilds what stands above the list. The date strip exists in the phone and compact layouts,
// where the bar's day buttons and period pill are hidden; the wide layout drops it and leaves its
// slot empty.
void DepensePage::rebuildChrome() {
    dropWidget(dateStrip_);
    if (layout_ != Layout::wide) {
        auto* strip = new Card;
        strip->setObjectName(QStringLiteral("depenseDateStrip"));
        auto* row = new QHBoxLayout(strip);
        const QMargins sm = Card::shadowMargins();
        // The card draws its shadow inside its own bounds, so the shadow's margins are added to
        // the wanted padding. A left shadow of 8, for example, gives a left margin of 8 + 6 = 14.
        row->setContentsMargins(sm.left() + 6, sm.top() + 4, sm.right() + 6, sm.bottom() + 4);
        // Both arrows share this builder; days is -1 or 1 and is handed to updateDateRange on a
        // click.
        const auto arrow = [this, strip](const QString& icon, const QString& name, const QString& tip, int days) {
            auto* b = new QToolButton(strip);
            b->setObjectName(name);
            b->setIcon(Icons::icon(icon, Theme::brand, 24));
            b->setIconSize(QSize(24, 24));
            b->setAutoRaise(true);
            b->setToolTip(tip);
            b->setCursor(Qt::PointingHandCursor);
            connect(b, &QToolButton::clicked, this, [this, days] { state_->updateDateRange(days); });
            return b;
        };
        row->addWidget(arrow(QStringLiteral("chevron_left"), QStringLiteral("stripPreviousDay"), T("previous_day"), -1));
        auto* middle = new QWidget(strip);
        middle->setCursor(Qt::PointingHandCursor);
        middle->setObjectName(QStringLiteral("stripPeriod"));
        auto* mv = new QVBoxLayout(middle);
        mv->setContentsMargins(0, 0, 0, 0);
        mv->setSpacing(0);
        auto* period = new QLabel(state_->periodText(), middle);
        period->setObjectName(QStringLiteral("stripPeriodText"));
        period->setAlignment(Qt::AlignCenter);
        Theme::setText(period, Theme::tokens().type.body, 700, Theme::Tone::ink);
        auto* caption = new QLabel(T("filter_by_date"), middle);
        caption->setAlignment(Qt::AlignCenter);
        Theme::setText(caption, 12, 500, Theme::Tone::slate);
        mv->addWidget(period);
        mv->addWidget(caption);
        DebouncedTap::wrap(middle, [this] { pickPeriod(); });
        row->addWidget(middle, 1);
        row->addWidget(arrow(QStringLiteral("chevron_right"), QStringLiteral("stripNextDay"), T("next_day"), 1));
        auto* holder = new QWidget;
        auto* hv = new QVBoxLayout(holder);
        hv->setContentsMargins(layout_ == Layout::phone ? 4 : 12, 6, layout_ == Layout::phone ? 4 : 12, 0);
        hv->addWidget(strip);
        dateStrip_ = holder;
        stripHost_->addWidget(dateStrip_);
    }
    updatePeriodTexts();
    rebuildStats();
    rebuildChips();
    rebuildFilterCard();
}

// Brings the bar's pill and the strip's label to the state's period without rebuilding them. The
// label is found by its object name, so that name must stay the same here and in rebuildChrome().
void DepensePage::updatePeriodTexts() {
    if (auto* pill = qobject_cast<QLabel*>(periodPill_)) pill->setText(state_->periodText());
    if (dateStrip_)
        if (auto* l = dateStrip_->findChild<QLabel*>(QStringLiteral("stripPeriodText"))) l->setText(state_->periodText());
}

// The strip is made anew from the state's present figures. Its width comes from the visible
// window, or from the page before that, the same choice as in relayout().
void DepensePage::rebuildStats() {
    dropWidget(stats_);
    const QWidget* w = window();
    const int width = w && w->isVisible() ? w->width() : this->width();
    stats_ = DepenseStatsView::strip(*state_, width, layout_ == Layout::phone, [this] { openBreakdown(); });
    statsHost_->addWidget(stats_);
}

// The chips set the same transactionType as the filter card's drop-down. The chip whose value
// equals the current one is shown as chosen, and the empty value stands for both kinds. After a
// tap the state's change signal rebuilds the row and syncs the drop-down.
void DepensePage::rebuildChips() {
    dropWidget(chips_);
    namespace TT = DepenseKeys::TransactionTypes;
    const QString current = state_->filters().transactionType;
    QList<QWidget*> chips;
    for (const auto& [key, value] : {std::pair{"all_types", QString()}, std::pair{"expenses_out", TT::sortie},
                                     std::pair{"money_in", TT::entree}}) {
        Chip* chip = ModulePageUi::filterChip(T(key), [this, value] { state_->setTransactionType(value); }, current == value);
        chip->setObjectName(QStringLiteral("chip_%1").arg(QString::fromLatin1(key)));
        chips << chip;
    }
    auto* holder = new QWidget;
    auto* hv = new QVBoxLayout(holder);
    const int side = layout_ == Layout::phone ? 8 : 16;
    hv->setContentsMargins(side, 4, side, 0);
    hv->addWidget(ModulePageUi::filterChipsRow(chips));
    chips_ = holder;
    chipsHost_->addWidget(chips_);
}

// The fields are synced on each call, but the card is rebuilt only when its count or its open
// state has changed. Going from one active filter to two redraws the header; changing the value of
// an active filter does not.
void DepensePage::rebuildFilterCard() {
    const int count = state_->activeFilterCount();
    const bool expanded = state_->filtersExpanded();
    if (filters_) filters_->sync();
    if (filterCard_ && count == filterCount_ && expanded == filterExpanded_) return;
    filterCount_ = count;
    filterExpanded_ = expanded;
    // The body keeps its fields (and the text being typed) across the header's changes.
    if (!filters_) filters_ = new DepenseFiltersView(*state_, layout_);
    // Taking the body out of its card costs the field its keyboard focus, so the focused field is
    // remembered first and gets the focus back at the end, provided the card is open.
    QWidget* focused = focusWidget();
    const bool typing = focused && filters_->isAncestorOf(focused);
    // The body is detached before the old card is dropped; otherwise it would be destroyed along
    // with its parent.
    filters_->setParent(nullptr);
    dropWidget(filterCard_);
    filterCard_ = PosMobileListUi::collapsibleFilters(
        count, filters_, layout_ == Layout::phone, expanded,
        state_->hasActiveFilters() ? std::function<void()>([this] { state_->clearAll(); }) : std::function<void()>(),
        [this] { state_->toggleFilters(); });
    filterCard_->setObjectName(QStringLiteral("depenseFilterCard"));
    filtersHost_->addWidget(filterCard_);
    if (typing && expanded) focused->setFocus();
}

// Replaces the whole list area. An archive that is loading, failed or empty gets a plain status
// widget and an early return; otherwise a list view is built over the state's model.
void DepensePage::rebuildList() {
    dropWidget(listArea_);
    // The old view went with the area. The event filter, the scroll handler and fitWantedRows()
    // test list_, so it must not keep pointing at the old view.
    list_ = nullptr;
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("depenseListArea"));
    auto* av = new QVBoxLayout(area);
    if (layout_ == Layout::wide) av->setContentsMargins(16, 12, 16, 16);
    else av->setContentsMargins(4, 4, 4, 0);
    listArea_ = area;
    listHost_->addWidget(listArea_, 1);

    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("receipt_long");
    texts.emptyTitle = T("no_results_found");
    texts.errorTitle = T("error");
    const auto emptyState = [&texts] { return ModulePageUi::emptyState(texts.emptyIcon, texts.emptyTitle); };

    // Loading is tested before error, and error before empty, because an archive still loading may
    // have no rows yet and must not be reported as empty.
    if (state_->archiveMode() && (state_->archiveLoading() || state_->archiveError() || !state_->list()->rowCount())) {
        if (state_->archiveLoading()) {
            av->addWidget(new Spinner(32, 3, Theme::brand), 1, Qt::AlignCenter);
        } else if (state_->archiveError()) {
            auto* retry = new QPushButton(T("retry"));
            retry->setObjectName(QStringLiteral("archiveRetry"));
            Theme::setLook(retry, "primary");
            connect(retry, &QPushButton::clicked, this, [this] { state_->retryArchive(); });
            QWidget* error = ModulePageUi::emptyState(QStringLiteral("error"), T("error"), retry, T("error_unknown"));
            error->setObjectName(QStringLiteral("archiveError"));
            av->addWidget(error, 1);
        } else {
            av->addWidget(emptyState(), 1);
        }
        return;
    }

    auto* view = new MovementList;
    view->setObjectName(showsTable_ ? QStringLiteral("depenseTable") : QStringLiteral("depenseCards"));
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setMouseTracking(true);
    view->viewport()->setAutoFillBackground(false);
    Theme::setLook(view, "clear");
    // setItemDelegate does not take ownership, so the delegate gets the view as its parent and
    // goes away with it.
    if (showsTable_) view->setItemDelegate(new DepenseRowDelegate(view));
    else view->setItemDelegate(new CardDelegate(view));
    // The model belongs to the state, not to the view, so dropping the list area leaves the
    // movements in place.
    view->setModel(state_->list());
    // A scroll area's mouse events arrive at its viewport, so the filter goes there and not on the
    // view itself.
    view->viewport()->installEventFilter(this);
    list_ = view;

    QWidget* shown = view;
    if (showsTable_) {
        auto* table = new QWidget;
        auto* tv = new QVBoxLayout(table);
        tv->setContentsMargins(0, 0, 0, 0);
        tv->setSpacing(0);
        tv->addWidget(DepenseRowDelegate::header());
        tv->addWidget(view, 1);
        shown = PosTableUi::cardDecoration(table);
    }
    // A live list is wrapped in a status view that has the empty and error texts. An archive with
    // rows has no live list here and is shown as it is, since its other cases were handled above.
    if (QueryListModel* live = state_->liveList()) {
        auto* status = new ModelStatusView(live, shown, texts, emptyState());
        status->setObjectName(QStringLiteral("depenseListStatus"));
        av->addWidget(status, 1);
    } else {
        av->addWidget(shown, 1);
    }
    // The viewport may not have its final height yet; its resize events call this again.
    fitWantedRows();
}

// Asks the live list for enough rows to fill the viewport, plus one for a row cut off at the edge,
// and at least one page. With rows of 60, a viewport of 900 needs 900 / 60 + 1 = 16, and kPageSize
// is used if it is larger. The inner qMax avoids a division by zero.
void DepensePage::fitWantedRows() {
    QueryListModel* live = state_->liveList();
    if (!live || !list_) return;
    const int rowHeight = showsTable_ ? DepenseRowDelegate::kRowHeight : CardDelegate::rowHeight();
    live->setWantedRows(qMax(DepensePageState::kPageSize, list_->viewport()->height() / qMax(1, rowHeight) + 1));
}

// Works out what a tap at a viewport position means: an action square or menu of the row, or else
// the row itself. It returns true once the tap is used up, and false when no row lies under it.
bool DepensePage::tapAt(const QPoint& pos) {
    const QModelIndex index = list_->indexAt(pos);
    if (!index.isValid()) return false;
    const std::optional<Depense> d = state_->depenseAt(index.row());
    // The row has no movement to act on, so the tap is swallowed without opening anything.
    if (!d) return true;
    const QRect cell = list_->visualRect(index);
    if (index.data(DepenseRows::ActionsRole).toBool()) {
        if (showsTable_) {
            for (const auto& [action, square] : DepenseRowDelegate::actionRects(cell))
                if (square.contains(pos)) {
                    const bool edit = action == DepenseRowDelegate::Action::edit;
                    if (edit ? state_->mayEdit(*d) : state_->mayCancel(*d)) ask(edit ? QStringLiteral("edit") : QStringLiteral("cancel"), *d);
                    // A tap on a square ends here even when the action is not permitted, so it
                    // does not fall through and open the detail sheet.
                    return true;
                }
        } else if (CardDelegate::menuRect(cell).contains(pos)) {
            auto* menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("depenseCardMenu"));
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // popup() returns at once and the menu's actions fire later, so they capture a copy of
            // the movement and not the local optional.
            const Depense movement = *d;
            if (state_->mayEdit(movement))
                connect(menu->addAction(Icons::icon(QStringLiteral("edit"), Theme::brand, 18), T("edit")), &QAction::triggered,
                        this, [this, movement] { ask(QStringLiteral("edit"), movement); });
            if (state_->mayCancel(movement))
                connect(menu->addAction(Icons::icon(QStringLiteral("close"), DepenseRows::kindColor(false), 18),
                                        T("expense_cancel_confirm")),
                        &QAction::triggered, this, [this, movement] { ask(QStringLiteral("cancel"), movement); });
            // The cell is in viewport coordinates and a menu needs global ones. It opens at the
            // lower left corner of the row's menu square.
            menu->popup(list_->viewport()->mapToGlobal(CardDelegate::menuRect(cell).bottomLeft()));
            return true;
        }
    }
    tapRow(index.row());
    return true;
}

// The movement is selected in the state before the detail sheet is asked for, so the selection is
// already in place when the sheet opens.
void DepensePage::tapRow(int row) {
    const std::optional<Depense> d = state_->depenseAt(row);
    if (!d) return;
    state_->select(*d);
    ask(QStringLiteral("detail"), *d);
}

// The signal goes out before the action runs, so listeners hear of it even when the action is then
// refused. Anything other than "detail" or "edit" is taken as a cancellation, so a new action name
// needs its own branch here.
void DepensePage::ask(const QString& action, const Depense& d) {
    emit actionAsked(action, d);
    if (action == QStringLiteral("detail")) openDetail(d);
    else if (action == QStringLiteral("edit")) openEdit(d);
    else confirmCancel(d);
}

namespace {
// Returns true when recording is not possible now, after telling the user why. Callers stop on
// true and need no message of their own.
bool refusedWithoutSession(const DepensePageState& state, QWidget* host) {
    if (state.mayRecord()) return false;
    MessageBox::info(T("expense_cash_closed_message"), T("expense_cash_closed_title"), {}, host);
    return true;
}
}  // namespace

// Returns null when no sheet was opened, in an archive or without a session. The chosen row leads
// to openEntry(), false for an expense and true for a cash entry.
BottomSheet* DepensePage::newOperation() {
    if (state_->archiveMode() || refusedWithoutSession(*state_, this)) return nullptr;
    QPointer<DepensePage> self(this);
    return DepenseEntrySheet::showActionSheet(
        this, [self] { if (self) self->openEntry(false); }, [self] { if (self) self->openEntry(true); });
}

BottomSheet* DepensePage::openEntry(bool entree) {
    // Checked again because the choice sheet calls back later, and the session may have closed
    // while it was open.
    if (state_->archiveMode() || refusedWithoutSession(*state_, this)) return nullptr;
    return showEntry(state_->newEntry(entree));
}

BottomSheet* DepensePage::openEdit(const Depense& d) {
    // The movement's own permission comes first and refuses silently; the session check after it
    // shows its message, which would be out of place for a movement that cannot be edited anyway.
    if (!state_->mayEdit(d) || refusedWithoutSession(*state_, this)) return nullptr;
    return showEntry(state_->editEntry(d));
}

// Shared by new entries and edits. The page handles the outcome here: a save refreshes the state
// and shows a toast, a refusal shows an error toast, and the three cases about funds, amount or
// session open a message box that the user must close.
BottomSheet* DepensePage::showEntry(std::shared_ptr<DepenseEntryState> entry) {
    QPointer<DepensePage> self(this);
    return DepenseEntrySheet::show(this, std::move(entry), picker_, toasts_, images_, [self](const DepenseEntryState::Outcome& o) {
        if (!self) return;
        using S = DepenseEntryState::Outcome::Status;
        switch (o.status) {
        case S::saved:
            self->state_->recorded();
            MakeForm::successMessage(self->toasts_, o.message, AppTranslations::tr(o.titleKey));
            break;
        case S::refused: MakeForm::errorMessage(self->toasts_, o.message, AppTranslations::tr(o.titleKey)); break;
        case S::insufficientFunds:
        case S::invalidAmount:
        case S::sessionClosed: MessageBox::info(o.message, AppTranslations::tr(o.titleKey), {}, self); break;
        }
    });
}

// The sheet's two buttons lead to openEdit() and confirmCancel(), which check the permissions
// again when pressed.
BottomSheet* DepensePage::openDetail(const Depense& d) {
    QPointer<DepensePage> self(this);
    return DepenseDetailSheet::open(
        this, *state_, d, images_, [self, d] { if (self) self->openEdit(d); }, [self, d] { if (self) self->confirmCancel(d); });
}

// The permission is checked before the question is asked; the cancellation itself starts in the
// callback, once the user has agreed.
MessageBoxDialog* DepensePage::confirmCancel(const Depense& d) {
    if (!state_->mayCancel(d)) return nullptr;
    QPointer<DepensePage> self(this);
    return DepenseDetailSheet::confirmCancel(this, [self, d] {
        if (!self) return;
        // The coroutine's lambda captures nothing, because captures would die with the temporary
        // lambda while the coroutine is suspended; parameters are kept in its frame. The state is
        // held weakly and the movement by value, while the toast centre is a reference and must
        // outlive the call.
        runInBackground([](QPointer<DepensePageState> state, ToastCenter& toasts, Depense d) -> QCoro::Task<void> {
            const DepensePageState::CancelOutcome o = co_await DepensePageState::cancel(state, d);
            if (o.cancelled) MakeForm::successMessage(toasts, o.message, AppTranslations::tr(o.titleKey));
            else MakeForm::errorMessage(toasts, o.message, AppTranslations::tr(o.titleKey));
        }(QPointer<DepensePageState>(self->state_), self->toasts_, d));
    });
}

// The sheet answers with an index, so the callback keeps a copy of the same options it was shown
// with. An invalid answer, or an index outside the list, starts no report.
BottomSheet* DepensePage::showPrintOptions() {
    const std::vector<DepensePageState::PrintOption> options = state_->printOptions();
    BottomSheet* sheet = DepensePrintSheet::show(this, options);
    QPointer<DepensePage> self(this);
    sheet->onClosed([self, options](const QVariant& chosen) {
        if (!self || !chosen.isValid()) return;
        const int i = chosen.toInt();
        if (i < 0 || i >= int(options.size())) return;
        // Not awaited by the sheet, which is gone.
        runInBackground([](QPointer<DepensePage> page, DepensePageState::PrintOption o) -> QCoro::Task<void> {
            if (page) co_await page->runReport(o.report, o.share);
        }(self, options[size_t(i)]));
    });
    return sheet;
}

// The overlay stays up for the whole wait and is taken down before the outcome is looked at, so an
// error message is not hidden behind it. After the wait, nothing here touches a member of the
// page.
QCoro::Task<bool> DepensePage::runReport(DepensePageState::Report report, bool share) {
    WaitOverlay::setShown(true, this);
    ToastCenter& toasts = toasts_;  // the page may be gone when the report fails
    const bool handed = co_await DepensePageState::printReport(QPointer<DepensePageState>(state_), report, share);
    WaitOverlay::setShown(false);
    if (!handed) MakeForm::errorMessage(toasts, DepensePageState::reportFailureMessage(report), DepensePageState::reportFailureTitle());
    co_return handed;
}

// An archive has no breakdown sheet, so null is returned there.
BottomSheet* DepensePage::openBreakdown() {
    if (state_->archiveMode()) return nullptr;
    return DepenseStatsView::showBreakdown(*state_, this);
}

// Opens the calendar on the current period within the state's bounds. A result of two dates
// becomes the new period, and other results change nothing.
void DepensePage::pickPeriod() {
    const auto [first, last] = state_->pickerBounds();
    const auto days = state_->days();
    auto* dialog = new CalendarDialog(days.first, true, first, last, this);
    dialog->setObjectName(QStringLiteral("depensePeriodPicker"));
    dialog->setRange(days.first, days.second);
    QPointer<DepensePage> self(this);
    dialog->onPicked([self](const QVariant& v) {
        const QVariantList range = v.toList();
        if (self && range.size() == 2) self->state_->setPeriod(range[0].toDate(), range[1].toDate());
    });
    dialog->open();
}

namespace {
// Keeps the usual frame, with the shop, drawer and tab taken from the same arguments, so a refused
// user can still move on to another module. No DepensePage is created, so its state is not either.
QWidget* refusedPage(const docdb::Map& args, Navigator& nav) {
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    QWidget* refused = ModulePageUi::emptyState(QStringLiteral("lock"), AppTranslations::tr(QStringLiteral("action_not_permitted")));
    refused->setObjectName(QStringLiteral("depenseRefused"));
    v->addWidget(refused, 1);
    ModulePageSetup setup;
    setup.title = AppTranslations::tr(QStringLiteral("expenses"));
    setup.shop = ModuleArgs::shopOf(args);
    setup.withDrawer = args.value(ModuleArgs::withDrawer).toBool();
    setup.tabIndex = kExpensesTab;
    auto* frame = new ModulePageFrame(nav, setup, content);
    frame->setObjectName(QStringLiteral("depenseRefusedPage"));
    return frame;
}
}  // namespace

// The sources are copied into the route, but the image loader, toast centre and file picker are
// held by reference and must live as long as the route can be opened. Without a shop in the
// arguments the builder returns null.
void registerDepensePageRoute(const DepensePageSources& sources, ProduitImageLoader& images, ToastCenter& toasts, FilePicker& picker) {
    RouteTable::add(ModuleRoutes::depenses, [sources, &images, &toasts, &picker](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        // The drawer and the bar show the entry only with the right; any other way in is refused too.
        const std::optional<Utilisateur> user = sources.device.user ? sources.device.user() : std::nullopt;
        // The user is tested first, so a device without one is refused before the permissions are
        // read.
        if (!user || !user->can(UserAction::voirDepenses, sources.device.permissions())) return refusedPage(args, nav);
        DepensePageArgs a;
        a.boutique = *shop;
        a.showDrawer = args.value(ModuleArgs::withDrawer).toBool();
        a.archiveId = args.value(ModuleArgs::archiveId).toString();
        const docdb::Value devise = args.value(ModuleArgs::archiveDevise);
        // The archive's currency is set only from a non-empty string; otherwise archiveDevise
        // keeps its default.
        if (devise.isString() && !devise.toString().isEmpty()) a.archiveDevise = devise.toString();
        return new DepensePage(sources, a, nav, images, toasts, picker);
    });
}
