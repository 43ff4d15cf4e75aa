/*
 * Lays out the stock movement journal around one state object and registers the routes of the
 * journal and of the movement form. Search, chips, row taps and the view switch call the state,
 * and its signals bring back the matching rebuild function, so most widgets are thrown away and
 * made again rather than edited. relayout() chooses compact or wide and table or cards, stores
 * both answers, and then rebuilds the filters, figures and list area that read them. The list area
 * in turn sets its message and fills its detail panel.
 */
#include "stock/ui/mouvement_journal_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "stock/ui/mouvement_form_page.h"
#include "stock/ui/mouvement_journal_views.h"
#include "stock/ui/new_mouvement_sheet_view.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/pos_mobile_list_ui.h"
#include "ui/route_table.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

// The sources and the user are moved into the state here, so the rest of the page reaches them
// through state_ and not through the parameters.
MouvementJournalPage::MouvementJournalPage(StockSources sources, ToastCenter& toasts, Utilisateur user, Navigator& nav, BarcodeWedgeFilter* scanner,
                                           QWidget* parent)
    : QWidget(parent), state_(new MouvementJournalState(std::move(sources), std::move(user), this)), nav_(nav), toasts_(toasts), scanner_(scanner) {
    setObjectName(QStringLiteral("MouvementJournalPage"));
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(10);
    heading_ = HeadingKit::label(T("movements_history"), HeadingKit::heading(20), content);
    body->addWidget(heading_);

    searchRow_ = new QWidget(content);
    searchRowLayout_ = new QHBoxLayout(searchRow_);
    searchRowLayout_->setContentsMargins(0, 0, 0, 0);
    searchRowLayout_->setSpacing(8);
    search_ = new QLineEdit(searchRow_);
    search_->setObjectName(QStringLiteral("mouvementSearch"));
    search_->setPlaceholderText(T("search_movements"));
    search_->setFixedHeight(44);
    search_->addAction(Icons::icon(QStringLiteral("search"), Theme::slate, 20), QLineEdit::LeadingPosition);
    auto* clear = search_->addAction(Icons::icon(QStringLiteral("close"), Theme::slate, 18), QLineEdit::TrailingPosition);
    clear->setVisible(false);
    Theme::setLook(search_, "search");
    // Typing and the clear icon both end up here, because clearing the field changes its text too.
    // The search thus reaches the state by one path.
    connect(search_, &QLineEdit::textChanged, this, [this, clear](const QString& t) {
        clear->setVisible(!t.isEmpty());
        state_->setSearch(t);
    });
    connect(clear, &QAction::triggered, search_, &QLineEdit::clear);
    searchRowLayout_->addWidget(search_, 1);
    body->addWidget(searchRow_);
    // The three hosts are empty layouts that fix the order on the page. The rebuild functions swap
    // their contents, and only the list area takes the spare height.
    filtersHost_ = new QVBoxLayout;
    filtersHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(filtersHost_);
    statsHost_ = new QVBoxLayout;
    statsHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(statsHost_);
    areaHost_ = new QVBoxLayout;
    areaHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(areaHost_, 1);

    ModulePageSetup setup;
    setup.title = T("movements_history");
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    // The print and guide actions exist twice: as bar buttons for a wide layout and in the
    // overflow menu for a compact one. relayout() shows one set or the other.
    printAction_ = frame_->addBarAction(QStringLiteral("print"), QStringLiteral("printReport"), T("print_report"),
                                        [this] { openReportOptions(); });
    guideAction_ = frame_->addBarAction(QStringLiteral("help_outline"), QStringLiteral("userGuide"), T("user_guide"),
                                        [this] { openGuide(); });
    viewSwitch_ = frame_->addBarAction(QStringLiteral("view_list"), QStringLiteral("viewSwitch"), QString(), [this] { toggleView(); });
    overflow_ = PosMobileListUi::appBarOverflowMenu(
        {{QStringLiteral("print"), T("print_report"), [this] { openReportOptions(); }},
         {QStringLiteral("help_outline"), T("user_guide"), [this] { openGuide(); }}});
    frame_->addBarWidget(overflow_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Keeps the layout from forcing the content's minimum size on the page, so the page can become
    // narrower than its present content and relayout() can then switch to compact.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(frame_);

    // The add button is made only for a user with the right. It belongs to the page and to no
    // layout, so it floats over the content and resizeEvent() places it.
    if (state_->canAddMovement()) {
        auto* fab = ModulePageUi::fab(QString(), [this] { openNewMovement(); });
        fab->setObjectName(QStringLiteral("addMouvement"));
        fab->setParent(this);
        fab_ = fab;
    }

    connect(state_, &MouvementJournalState::filtersChanged, this, &MouvementJournalPage::rebuildFilters);
    connect(state_, &MouvementJournalState::choicesChanged, this, &MouvementJournalPage::rebuildFilters);
    connect(state_, &MouvementJournalState::panelChanged, this, &MouvementJournalPage::rebuildFilters);
    connect(state_, &MouvementJournalState::statsChanged, this, &MouvementJournalPage::rebuildStats);
    connect(state_, &MouvementJournalState::listChanged, this, [this] {
        // The model is set again only if the state has swapped it, because setting a model resets
        // the view's selection.
        if (list_ && list_->model() != state_->list()) list_->setModel(state_->list());
        if (state_->source()) {
            // listChanged can come again with the same source. The unique connection keeps that
            // from adding a second call for every row change.
            connect(state_->source(), &QAbstractItemModel::rowsInserted, this, &MouvementJournalPage::updateListState,
                    Qt::UniqueConnection);
            connect(state_->source(), &QAbstractItemModel::rowsRemoved, this, &MouvementJournalPage::updateListState,
                    Qt::UniqueConnection);
            // The figures follow what the journal holds: a new movement counts at once.
            connect(state_->source(), &QAbstractItemModel::rowsInserted, state_, &MouvementJournalState::refreshStats,
                    Qt::UniqueConnection);
            connect(state_->source(), &QAbstractItemModel::rowsRemoved, state_, &MouvementJournalState::refreshStats,
                    Qt::UniqueConnection);
        }
        updateListState();
    });
    connect(state_, &MouvementJournalState::selectionChanged, this, &MouvementJournalPage::rebuildDetail);
    // Forced, because in some layouts the new view mode may lead to the same choice of table or
    // cards, and the switch's icon and tooltip must still follow it.
    connect(state_, &MouvementJournalState::viewChanged, this, [this] { relayout(true); });
    // Asked for after the connections above, so that a signal from the load finds its rebuild
    // function.
    state_->loadShops();
    relayout(true);
}

void MouvementJournalPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
    // Done on every resize, even when relayout() finds nothing to change, since no layout moves
    // the button.
    ModulePageUi::placeFab(fab_);
}

void MouvementJournalPage::relayout(bool force) {
    const QWidget* w = window();
    const QSize size = w && w->isVisible() ? w->size() : this->size();
    // Before the page has a size of its own, nothing is decided about the table.
    const bool sized = (w && w->isVisible()) || testAttribute(Qt::WA_Resized);
    const bool compact = sized && isMobile(ScreenMetrics{QSizeF(size), 1.0});
    // Without a size yet, the stored view mode stands alone. Once sized, the state also weighs
    // whether the layout is compact.
    const bool table = sized ? state_->showTable(compact) : state_->viewMode().isTableView();
    // Dragging the window within one layout must not rebuild the area, which would make a new list
    // view and lose its scroll position. laidOut_ lets the very first call through.
    if (!force && laidOut_ && compact == compact_ && table == showsTable_) return;
    laidOut_ = true;
    compact_ = compact;
    showsTable_ = table;
    heading_->setVisible(!compact_);
    printAction_->setVisible(!compact_);
    guideAction_->setVisible(!compact_);
    viewSwitch_->setVisible(!compact_);
    overflow_->setVisible(compact_);
    if (auto* b = qobject_cast<QToolButton*>(viewSwitch_)) {
        b->setIcon(Icons::icon(state_->viewMode().isTableView() ? QStringLiteral("view_list") : QStringLiteral("view_module"), Qt::white, 24));
        b->setToolTip(state_->viewMode().isTableView() ? T("articles") : T("movements_history"));
    }
    // The rebuild functions read compact_ and showsTable_, so they come after both are stored.
    rebuildFilters();
    rebuildStats();
    rebuildArea();
}

void MouvementJournalPage::rebuildStats() {
    if (stats_) {
        stats_->hide();
        stats_->deleteLater();
    }
    // The strip is made anew from the state's figures and loading flag, so no number from before
    // is left in it.
    stats_ = MouvementJournalViews::statsStrip(state_->stats(), state_->statsLoading(), compact_);
    statsHost_->addWidget(stats_);
}

void MouvementJournalPage::rebuildArea() {
    if (area_) {
        area_->hide();
        area_->deleteLater();
        area_ = nullptr;
        // The detail widget sits inside the old area and is deleted with it. Clearing the pointer
        // keeps rebuildDetail() from reaching for it later.
        detail_ = nullptr;
    }
    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("mouvementArea"));
    auto* row = new QHBoxLayout(area_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* holder = new QWidget(area_);
    listStack_ = new QStackedLayout(holder);
    list_ = MouvementJournalViews::listView(showsTable_ ? QStringLiteral("mouvementTable") : QStringLiteral("mouvementCards"));
    // Uniform sizes let the view measure one card and use that height for all of them. Table rows
    // are measured one by one.
    list_->setUniformItemSizes(!showsTable_);
    // A view does not own its delegate, so the list is given as its parent and they are destroyed
    // together.
    if (showsTable_) list_->setItemDelegate(new MouvementJournalViews::RowDelegate(list_));
    else list_->setItemDelegate(new MouvementJournalViews::CardDelegate(compact_, list_));
    list_->setModel(state_->list());
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { tapRow(i.row()); });
    // The order of these additions matters: the list or its table frame is page 0 and the spinner
    // page 1, and updateListState() picks them by number.
    listStack_->addWidget(showsTable_ ? MouvementJournalViews::table(list_) : list_);
    auto* loading = new QWidget(holder);
    auto* ll = new QVBoxLayout(loading);
    ll->addWidget(new Spinner(32, 3, Theme::brand), 0, Qt::AlignCenter);
    listStack_->addWidget(loading);
    auto* message = new QLabel(holder);
    message->setObjectName(QStringLiteral("mouvementListMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message_ = message;
    listStack_->addWidget(message_);
    row->addWidget(holder, 2);
    // A null panelLayout_ is how rebuildDetail() and tapRow() know that there is no side panel, so
    // it is reset before the layout decides whether to make one.
    panel_ = nullptr;
    panelLayout_ = nullptr;
    if (!compact_ && !showsTable_) {
        panel_ = new Card(area_);
        panel_->setObjectName(QStringLiteral("mouvementDetailPanel"));
        panelLayout_ = new QVBoxLayout(panel_);
        const QMargins sm = Card::shadowMargins();
        panelLayout_->setContentsMargins(sm.left() + 14, sm.top() + 12, sm.right() + 14, sm.bottom() + 12);
        // Stretch 2 against 4 gives the list about a third: of 1214 px, 14 go to the gap, some 400
        // to the list and 800 to the panel.
        row->addWidget(panel_, 4);
    }
    areaHost_->addWidget(area_, 1);
    // The new widgets start empty, and the signals that would fill them may have come long ago, so
    // the current state is applied here.
    updateListState();
    rebuildDetail();
}

void MouvementJournalPage::updateListState() {
    // A signal from the state may arrive before the first area has been built.
    if (!listStack_) return;
    auto* message = static_cast<QLabel*>(message_);
    // The order decides what wins: an error hides everything else, then loading, then the empty
    // message, and last the list. The row count is read from source() without a null check, so
    // loaded() must imply that a source exists.
    if (state_->listError()) {
        message->setText(*state_->listError());
        Theme::setLook(message, "error");
        listStack_->setCurrentWidget(message_);
    } else if (!state_->loaded()) {
        listStack_->setCurrentIndex(1);
    } else if (state_->source()->rowCount() == 0) {
        message->setText(T("no_movements_found"));
        Theme::setLook(message, "muted");
        listStack_->setCurrentWidget(message_);
    } else {
        listStack_->setCurrentIndex(0);
    }
}

void MouvementJournalPage::rebuildDetail() {
    if (detail_) {
        detail_->hide();
        detail_->deleteLater();
        detail_ = nullptr;
    }
    // With the table or a compact layout there is no panel to fill; tapRow() opens a sheet
    // instead.
    if (!panelLayout_) return;
    if (state_->selected()) {
        // The print button calls printSelected(), which reads the selection at the moment of the
        // tap.
        detail_ = MouvementJournalViews::detailPanel(*state_->selected(), state_->sources().images, [this] { printSelected(); });
    } else {
        auto* empty = new QLabel(T("select_movement_to_view_details"));
        empty->setObjectName(QStringLiteral("detailEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        Theme::setLook(empty, "muted");
        detail_ = empty;
    }
    panelLayout_->addWidget(detail_);
}

void MouvementJournalPage::tapRow(int row) {
    // A row that no longer has a movement gives an empty result, and the tap is ignored.
    const std::optional<Mouvement> m = state_->movementAt(row);
    if (!m) return;
    // Selected before the sheet opens, because the sheet's print button prints the state's
    // selection and not the movement it was built from.
    state_->select(*m);
    // The side panel shows it; otherwise the detail sheet.
    if (panelLayout_) return;
    // An earlier detail sheet is closed first, so that two do not pile up.
    if (detailSheet_) detailSheet_->close();
    detailSheet_ = MouvementSheets::detail(this, MouvementJournalViews::detailPanel(*m, state_->sources().images, [this] { printSelected(); }));
}

NewMouvementSheetView* MouvementJournalPage::openNewMovement() {
    // Checked here as well as when the button is made, so other callers are held to the same
    // right. They must expect null.
    if (!state_->canAddMovement()) return nullptr;
    return NewMouvementSheetView::open(state_->sources(), toasts_, state_->user(), nav_, this, scanner_);
}

BottomSheet* MouvementJournalPage::openReportOptions() {
    QPointer<MouvementJournalPage> self(this);
    return MouvementSheets::reportOptions(this, [self](bool download) {
        // The sheet's answer may come after the page has gone, so the report starts only while the
        // guarded pointer is still set.
        if (self) runInBackground(self->report(download), logBackgroundFailure(QStringLiteral("movement report")));
    });
}

BottomSheet* MouvementJournalPage::openGuide() { return MouvementSheets::guide(this); }

// The page itself changes nothing here; the state's viewChanged signal leads to the forced
// relayout.
void MouvementJournalPage::toggleView() { state_->toggleView(); }

void registerStockRoutes(StockSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner) {
    // The route keeps its own copy of sources, but holds the toast center by reference and the
    // scanner by pointer. Both must live as long as the route can be opened.
    RouteTable::add(ModuleRoutes::mouvementsStock, [sources, &toasts, scanner](const docdb::Map&, Navigator& nav) -> QWidget* {
        // The user is read when the route opens, not when it is registered, so the check applies
        // to whoever is signed in at that moment.
        const std::optional<Utilisateur> user = sources.session.user();
        // The drawer shows the entry only with the right; a route reached otherwise refuses too.
        if (!user || !user->can(UserAction::consulterLesMouvements, sources.session.roles())) {
            MakeForm::errorMessage(toasts, AppTranslations::tr(QStringLiteral("access_denied")), AppTranslations::tr(QStringLiteral("error")));
            return nullptr;
        }
        return new MouvementJournalPage(sources, toasts, *user, nav, scanner);
    });
    RouteTable::add(MouvementRoutes::create, [sources, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const docdb::Value request = args.value(MouvementRoutes::request);
        // The form cannot start without its request, so a missing or differently typed argument
        // opens no page and returns null.
        if (!request.isMap()) return nullptr;
        return new MouvementFormPage(request.toMap(), sources, toasts, nav);
    });
}
