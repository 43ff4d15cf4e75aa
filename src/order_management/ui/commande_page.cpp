/*
 * Builds the order screen and keeps it in step with its page state. The constructor creates the
 * phone's and the desktop's controls side by side, and updateBar then shows one set or the other
 * according to mobile_. Signals from the state lead into updateBar, rebuildList and
 * refreshArchive, while taps go the other way, from a delegate through orderAt to the detail
 * sheet, the edit question or the trash question. shownView_ and shownColumnsKey_ remember what
 * the list area was built for, so it is replaced when that changes and kept otherwise. The raw
 * pointers to the list, its delegates and the archive model hold until the next rebuild. The
 * detail sheet's callbacks and the coroutines reach the page through a QPointer, because they can
 * run after it is gone.
 */
#include "order_management/ui/commande_page.h"

#include "catalogue/ui/barcode_wedge_filter.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "notifications/ui/notification_bell.h"
#include "documents/ui/receipt_sheets.h"
#include "foundation/touch_input.h"
#include "order_management/bon_livraison_menu.h"
#include "order_management/commande_detail_view.h"
#include "order_management/ui/commande_detail_sheet.h"
#include "order_management/ui/commande_diff_sheet.h"
#include "order_management/ui/commande_filter_sheet.h"
#include "order_management/ui/commande_filter_toolbar.h"
#include "order_management/ui/commande_list_cells.h"
#include "order_management/ui/commande_report_menu.h"
#include "order_management/ui/order_stats_strip.h"
#include "orders/order_list_filter_state.h"
#include "orders/order_scan_state.h"
#include "session/session_user_source.h"
#include "shell/ui/module_page_frame.h"
#include "ui/clear_scroll.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/loaded_list_status_view.h"
#include "ui/make_form.h"
#include "ui/order_search_fields.h"
#include "ui/message_box_dialog.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kOrdersTab = 2;

// The table's titles in capitals, over the rows' cells.
class TableHeader : public QWidget {
public:
    explicit TableHeader(CommandeRowDelegate* rows, QWidget* parent = nullptr) : QWidget(parent), rows_(rows) {
        setObjectName(QStringLiteral("ordersTableHeader"));
        setFixedHeight(44);
    }
    QStringList titles() const {
        QStringList out;
        for (const auto& c : rows_->columns()) out << AppTranslations::tr(c.headerKey).toUpper();
        return out;
    }

protected:
    // The cell rectangles come from the same delegate that paints the rows, asked here for the
    // header's own rectangle, so titles and values line up as long as the header and the rows have
    // the same width.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), PosTableUi::headerFill);
        p.setFont(Theme::font(11, 800));
        QStringList drawn;
        p.setPen(PosTableUi::headerText);
        const QStringList t = titles();
        const QList<QRect> cells = rows_->cells(rect());
        const auto cols = rows_->columns();
        // Titles, columns and rectangles are matched by index, one title per column. The second
        // bound covers a cell list shorter than the titles: with 9 titles and 8 rectangles, 8
        // titles are drawn.
        for (int i = 0; i < t.size() && i < cells.size(); ++i) {
            const auto cell = cols[size_t(i)].cell;
            using C = CommandeListCells::Cell;
            // Alignment is chosen by cell kind: amounts go right, statuses and actions go to the
            // centre, and a kind named in neither list falls to the left. So paid is right-aligned
            // and deliveryNote centred. A new amount column has to be added here to sit on the
            // right.
            const bool right = cell == C::totalHt || cell == C::vat || cell == C::totalTtc || cell == C::reduction ||
                               cell == C::paid || cell == C::profit;
            const bool centre = cell == C::actions || cell == C::credit || cell == C::livraisonStatus ||
                                cell == C::deliveryNote || cell == C::pressingStatus || cell == C::cargoStatus;
            const Qt::Alignment a = right ? Qt::AlignRight : centre ? Qt::AlignHCenter : Qt::AlignLeft;
            drawn << PosTableUi::paintHeaderTitle(p, cells[i], t[i], a);
        }
        // Painted text leaves no child label to read, so what paintHeaderTitle returned for each
        // title is kept as a property of the widget.
        setProperty(PosTableUi::paintedTextsProperty, drawn);
    }

private:
    // Not owned. rebuildList makes a delegate and its header for the same table, and makes a new
    // pair for the next one.
    CommandeRowDelegate* rows_;
};

QListView* plainList(const QString& name) {
    QListView* view = ListPageViews::plainList(name);
    // Lets the view take one item's size for all of them, so the delegates must give rows of equal
    // height and cards of equal size. sizeTiles keeps to this by setting a single tile width for
    // the whole list.
    view->setUniformItemSizes(true);
    return view;
}
}  // namespace

// The sources and args are moved into state_, so the body reads them back through state_->args().
// The order of the body matters too: widgets first, then the connections, then a first fill, and
// the state's start at the very end.
CommandePage::CommandePage(CommandePageSources sources, ToastCenter& toasts, CommandePageArgs args, Navigator& nav,
                           BarcodeWedgeFilter* scanner, QWidget* parent)
    : QWidget(parent), state_(new CommandePageState(std::move(sources), std::move(args), nav, this)), nav_(nav), toasts_(toasts),
      form_(new FormState(this)) {
    setObjectName(QStringLiteral("CommandePage"));
    // The session gets the address of the boutique held in the state's args, not a copy, so that
    // object has to stay in place for as long as the session follows it. Without a session this
    // step is skipped.
    if (state_->device().session) state_->device().session->followUpdates(&state_->args().boutique);

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(10);
    // On a phone the title and the period stand above the list, the bar keeping its arrows.
    phoneTitle_ = new QLabel(T("order_history_title"));
    phoneTitle_->setObjectName(QStringLiteral("phoneTitle"));
    phoneTitle_->setWordWrap(true);
    Theme::setText(phoneTitle_, 18, 800, Theme::Tone::ink);
    body->addWidget(phoneTitle_);
    phonePeriod_ = new QLabel;
    phonePeriod_->setObjectName(QStringLiteral("phonePeriod"));
    phonePeriod_->setWordWrap(true);
    Theme::setText(phonePeriod_, 12, 500, Theme::Tone::slate);
    body->addWidget(phonePeriod_);
    // The phone's search, period and filter bar; the desktop's toolbar.
    phoneFilters_ = new QWidget;
    phoneFilters_->setObjectName(QStringLiteral("phoneFilters"));
    auto* pf = new QVBoxLayout(phoneFilters_);
    pf->setContentsMargins(0, 0, 0, 0);
    pf->setSpacing(8);
    auto* fields = new QBoxLayout(QBoxLayout::TopToBottom);
    fields->setSpacing(10);
    OrderSearchFields::add(
        fields, *form_, [this](const QString& t) { state_->filters().update([t](OrderFilters& f) { f.terme = t; }); },
        [this](std::optional<OrderSearchFields::DayRange> r) {
            // An emptied date field arrives as nullopt and removes the period; a chosen range is
            // handed on as its first and last day.
            if (r) state_->filters().setPeriod(OrderListFilterState::DayRange{r->first, r->second});
            else state_->filters().setPeriod(std::nullopt);
        });
    pf->addLayout(fields);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    phoneFilterButton_ = new QPushButton(Icons::icon(QStringLiteral("filter_list"), Theme::brand, 20), QString());
    phoneFilterButton_->setObjectName(QStringLiteral("phoneFilterButton"));
    phoneFilterButton_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(phoneFilterButton_, "outlined");
    connect(phoneFilterButton_, &QPushButton::clicked, this, [this] { CommandeFilterSheet::open(*state_, false, this); });
    bar->addWidget(phoneFilterButton_, 1);
    phoneClearAll_ = new QPushButton(T("clear_all"));
    phoneClearAll_->setObjectName(QStringLiteral("phoneClearAll"));
    phoneClearAll_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(phoneClearAll_, "outlined");
    Theme::setTone(phoneClearAll_, Theme::Tone::error);
    connect(phoneClearAll_, &QPushButton::clicked, this, [this] { state_->clearAllOrderFilters(); });
    bar->addWidget(phoneClearAll_);
    pf->addLayout(bar);
    body->addWidget(phoneFilters_);
    toolbar_ = new CommandeFilterToolbar(*state_, [this] { CommandeFilterSheet::open(*state_, true, this); });
    body->addWidget(toolbar_);
    strip_ = new OrderStatsStrip(state_->stats());
    body->addWidget(strip_);
    // This layout stays empty here and marks the place under the strip, with all the spare height,
    // where rebuildList swaps list areas in and out.
    listHost_ = new QVBoxLayout;
    listHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(listHost_, 1);

    ModulePageSetup setup;
    setup.title = T("order_history_title");
    setup.shop = state_->shop();
    setup.withDrawer = state_->args().fromBottom;
    setup.tabIndex = kOrdersTab;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    // Without a notification service no bell is made and bell_ stays null, which is why updateBar
    // tests it before use.
    if (BoutiqueNotificationService* notifications = state_->notifications()) {
        auto* bell = new NotificationBell(*notifications, state_->args().boutique);
        bell_ = bell;
        frame_->addBarWidget(bell);
    }
    showAllLink_ = new QPushButton(state_->showAllOrdersText());
    showAllLink_->setObjectName(QStringLiteral("showAllOrders"));
    showAllLink_->setFlat(true);
    showAllLink_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(showAllLink_, "barText");
    connect(showAllLink_, &QPushButton::clicked, this, [this] { state_->showAll(); });
    frame_->addBarWidget(showAllLink_);
    history_ = frame_->addBarAction(QStringLiteral("history"), QStringLiteral("orderHistory"), T("order_history"),
                                    [this] { state_->openHistory(); });
    trash_ = frame_->addBarAction(QStringLiteral("delete"), QStringLiteral("trashOrders"), T("trash_orders"),
                                  [this] { state_->openTrash(); });
    toggle_ = frame_->addBarAction(QStringLiteral("view_module"), QStringLiteral("viewToggle"), QString(),
                                   [this] { state_->toggleView(); });
    // The two day arrows are not kept in members because both layouts show them; the other bar
    // actions are kept so that updateBar can hide them.
    frame_->addBarAction(QStringLiteral("chevron_left"), QStringLiteral("previousDay"), QString(), [this] { state_->updateDateRange(-1); });
    frame_->addBarAction(QStringLiteral("chevron_right"), QStringLiteral("nextDay"), QString(), [this] { state_->updateDateRange(1); });
    print_ = frame_->addBarAction(QStringLiteral("print"), QStringLiteral("printReport"), T("print_report"),
                                  [this] { CommandeReportMenu::open(*state_, this); });
    sms_ = frame_->addBarAction(QStringLiteral("campaign"), QStringLiteral("smsCampaign"), T("sms_campaign"),
                                [this] { CommandeReportMenu::sendDeliveryPlan(*state_, this); });
    // Stands in on a phone for the bar actions that updateBar hides there. The menu is built anew
    // at each opening, so its conditional entries follow the state of that moment. menu_ is read
    // through this because it is assigned after the lambda has been made. exec returns once the
    // menu has closed, so the menu can live on the stack.
    menu_ = frame_->addBarAction(QStringLiteral("more_vert"), QStringLiteral("ordersMenu"), QString(), [this] {
        QMenu m(this);
        m.addAction(T("show_all"), this, [this] { state_->showAll(); });
        m.addAction(T("order_history"), this, [this] { state_->openHistory(); });
        if (state_->showsTrash()) m.addAction(T("trash_orders"), this, [this] { state_->openTrash(); });
        m.addAction(T("print_report"), this, [this] { CommandeReportMenu::open(*state_, this); });
        if (state_->showsRetourDefReport()) m.addAction(T("retour_def_report"), this, [this] { state_->openRetourDefReport(); });
        if (state_->showsSmsAction()) m.addAction(T("sms_campaign"), this, [this] { CommandeReportMenu::sendDeliveryPlan(*state_, this); });
        m.exec(menu_->mapToGlobal(QPoint(0, menu_->height())));
    });

    fab_ = ModulePageUi::fab(QString(), [this] {
        runInBackground(state_->openFreeInvoicePage(), logBackgroundFailure(QStringLiteral("orders.freeInvoice")));
    });
    fab_->setObjectName(QStringLiteral("freeInvoiceFab"));
    fab_->setToolTip(T("free_invoice_caisse_tooltip"));
    // The button floats over the page as a direct child and belongs to no layout, so nothing moves
    // it by itself: updateBar and relayout place it again. It stays hidden until updateBar has
    // asked the state whether it should show.
    fab_->setParent(this);
    fab_->hide();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The desktop bar is wide; a narrowing window must still reach the phone layout, which drops it.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(frame_);

    // rebuildList returns early when the view is unchanged, so the archive is refreshed here in
    // its own right. The repaint is asked for as well, since the delegates draw from the state and
    // a change there need not come with a model signal.
    connect(state_, &CommandePageState::changed, this, [this] {
        updateBar();
        rebuildList();
        refreshArchive();
        if (list_) list_->viewport()->update();
    });
    connect(&state_->filters(), &OrderListFilterState::changed, this, [this] { updateBar(); });
    // Forgetting the shown view defeats the early return in rebuildList. Without it, a new model
    // under the same kind of view would leave the list bound to the old one.
    connect(state_, &CommandePageState::listReplaced, this, [this] {
        shownView_.reset();
        rebuildList();
    });
    // An archive's copies are not the shop's live orders a scanned number would find.
    if (scanner && !state_->isArchiveMode())
        scanner->subscribe(this, [this](const QString& code) { state_->scan().scanFromWedge(code); });
    connect(state_, &CommandePageState::commandeOpened, this, [this](const Commande& o) { openCommandeModal(o); });
    // A phone opens the scanned order's sheet; a desktop shows it selected in the list.
    connect(&state_->scan(), &OrderScanState::selectedChanged, this, [this](const Commande& o) {
        if (mobile_) openCommandeModal(o);
    });
    connect(&state_->scan(), &OrderScanState::waitingChanged, this, [](bool shown) { MakeForm::waitWidget(shown); });
    connect(&state_->reports(), &CommandeReportState::waitingChanged, this, [](bool shown) { MakeForm::waitWidget(shown); });
    connect(&state_->reports(), &CommandeReportState::failed, this,
            [this](const QString& title, const QString& message) { MakeForm::errorMessage(toasts_, message, title); });
    connect(&state_->reports(), &CommandeReportState::succeeded, this,
            [this](const QString& title, const QString& message) { MakeForm::successMessage(toasts_, message, title); });
    // The scan state sends translation keys, so both go through T here, whereas the reports' title
    // and message are shown as they arrive.
    connect(&state_->scan(), &OrderScanState::notFound, this,
            [this](const QString& title, const QString& message) { MakeForm::errorMessage(toasts_, T(message), T(title)); });
    // The layout is told at the first showing, once the window has its size: a page built
    // small before it is placed must not turn the table off for good.
    updateBar();
    rebuildList();
    // Comes last so that whatever the start announces finds the widgets built and the signals
    // connected.
    state_->start();
}

bool CommandePage::mobile() const { return ListPageViews::windowIsMobile(this); }

void CommandePage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

// relayout ignores resizes that arrive while the page is hidden, so the first showing has to run
// it. Qt already counts the widget as visible inside this event.
void CommandePage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    relayout();
}

// Takes the layout from the window's present size. mobile_ is set first because the steps after it
// read it, and the state hears of the layout before updateBar and rebuildList ask it which view
// and buttons to show.
void CommandePage::relayout() {
    if (!isVisible()) return;
    mobile_ = mobile();
    state_->layoutPass(mobile_);
    updateBar();
    rebuildList();
    sizeTiles();
    if (fab_->isVisible()) ModulePageUi::placeFab(fab_);
}

// Works out texts and visibility afresh from mobile_ and the state and keeps no memory of its own,
// so it can be called after a resize, a state change or a filter change alike. A new bar control
// needs its visibility set here for both layouts.
void CommandePage::updateBar() {
    const bool phone = mobile_;
    frame_->setTitle(phone ? QString() : T("order_history_title"));
    phoneTitle_->setVisible(phone);
    const auto period = state_->filters().period();
    // The period holds plain dates while the formatter takes date-times, so both ends are given
    // midnight. A period from 3 to 5 March is passed as 3 March 00:00 and 5 March 00:00.
    phonePeriod_->setText(period ? Dates::formatDateRange(QDateTime(period->first, QTime(0, 0)), QDateTime(period->second, QTime(0, 0)))
                                 : QString());
    phonePeriod_->setVisible(phone && period.has_value());
    showAllLink_->setText(state_->showAllOrdersText());
    showAllLink_->setVisible(!phone);
    if (bell_) bell_->setVisible(!phone);
    history_->setVisible(!phone);
    trash_->setVisible(!phone && state_->showsTrash());
    toggle_->setVisible(!phone);
    // The icon names the view shown.
    toggle_->setIcon(Icons::icon(state_->isTableView() ? QStringLiteral("view_list") : QStringLiteral("view_module"), Theme::onBrand));
    phoneFilters_->setVisible(phone);
    toolbar_->setVisible(!phone);
    toolbar_->refresh();
    strip_->setMobile(phone);
    // The count is shown even when nothing is set: two active filters give the translated word
    // followed by (2), none gives (0).
    phoneFilterButton_->setText(T("filter") + QStringLiteral(" (") + QString::number(state_->filters().activeCount()) + QLatin1Char(')'));
    phoneClearAll_->setVisible(state_->filters().hasActiveFilters());
    // Cleared elsewhere (clear-all, show-all): the phone's date field shows it.
    if (!period && form_->raw(QStringLiteral("date_range")).isValid()) form_->setRaw(QStringLiteral("date_range"), QVariant());
    // The tooltip names the view a click leads to, the opposite of the icon: in the table it
    // offers the cards.
    toggle_->setToolTip(T(state_->isTableView() ? "view_cards" : "table"));
    print_->setVisible(!phone);
    sms_->setVisible(!phone && state_->showsSmsAction());
    menu_->setVisible(phone);
    const bool fab = state_->showsFreeInvoiceButton(phone);
    fab_->setVisible(fab);
    if (fab) {
        fab_->raise();
        ModulePageUi::placeFab(fab_);
    }
}

// Turns an index of the shown list into an order, or nullopt when there is none to give. The model
// is compared as well as the row, so an index left over from a replaced model does not read a row
// of the present one. A live order is parsed again from its document at each call and returned as
// a copy.
std::optional<Commande> CommandePage::orderAt(const QModelIndex& index) const {
    if (!index.isValid()) return std::nullopt;
    if (archive_ && index.model() == archive_) return archive_->at(index.row());
    const QueryListModel* model = state_->list().model();
    if (!model || index.model() != model || index.row() >= model->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = model->document(index.row());
    try {
        return Commande::fromJson(doc.id(), doc.data(), state_->clock());
    } catch (const std::exception&) {
        // A document that does not read as an order is drawn as nothing.
        return std::nullopt;
    }
}

// Replaces the list area when the view, or in a table the set of columns, differs from what is
// shown, and otherwise returns without touching it. Keeping the widgets spares the scroll position
// on the many calls made by resizes and state changes.
void CommandePage::rebuildList() {
    const CommandePageState::ListView view = state_->listView(mobile_);
    const auto cols = CommandeListCells::columns(state_->kind(), state_->canSeeProfit());
    QString key;
    // The header keys are joined in column order, so keys a and b give "a,b,". Gaining or losing
    // the profit column changes the text and makes the table rebuild.
    for (const auto& c : cols) key += c.headerKey + QLatin1Char(',');
    if (shownView_ == view && (view != CommandePageState::ListView::table || key == shownColumnsKey_)) return;
    shownView_ = view;
    shownColumnsKey_ = key;
    // A tap handled by a delegate of this very area can lead here, so the area is deleted later,
    // once control is back in the event loop. Until then it is taken out of the layout and hidden,
    // so that it does not show beside its successor.
    if (listArea_) {
        listHost_->removeWidget(listArea_);
        listArea_->hide();
        listArea_->deleteLater();
    }
    // These pointed into the old area. The two archive pointers left null are also how
    // refreshArchive and orderAt recognise the live list.
    list_ = nullptr;
    rowDelegate_ = nullptr;
    cardDelegate_ = nullptr;
    archive_ = nullptr;
    archiveStatus_ = nullptr;

    // The delegates get this function instead of a model, so each lookup goes through orderAt and
    // uses the model in place at that moment.
    const auto at = [this](const QModelIndex& i) { return orderAt(i); };
    const bool table = view == CommandePageState::ListView::table;
    list_ = plainList(table ? QStringLiteral("ordersTable") : QStringLiteral("ordersCards"));
    if (table) {
        rowDelegate_ = new CommandeRowDelegate(*state_, at, list_);
        list_->setItemDelegate(rowDelegate_);
        connect(rowDelegate_, &CommandeRowDelegate::tapped, this, &CommandePage::onTapped);
        // Whatever is neither view nor edit goes to the trash question, so a further button needs
        // its own branch before the last one. The path passed to askEdit tells the state where the
        // request came from.
        connect(rowDelegate_, &CommandeRowDelegate::buttonTapped, this, [this](const Commande& o, CommandeRowDelegate::Button b) {
            if (b == CommandeRowDelegate::Button::view) onTapped(o);
            else if (b == CommandeRowDelegate::Button::edit) askEdit(o, OrderActions::Path::tableRow);
            else confirmTrash(o);
        });
    } else {
        const auto kind = view == CommandePageState::ListView::restaurantGrid ? CommandeCardDelegate::Kind::restaurant
                                                                             : CommandeCardDelegate::Kind::commerce;
        cardDelegate_ = new CommandeCardDelegate(*state_, kind, at, list_);
        list_->setItemDelegate(cardDelegate_);
        // Cards run left to right, wrap into rows and flow again when the view is resized. The
        // view's own spacing stays at 0 because sizeTiles already counts the gap between tiles.
        list_->setFlow(QListView::LeftToRight);
        list_->setWrapping(true);
        list_->setResizeMode(QListView::Adjust);
        list_->setSpacing(0);
        connect(cardDelegate_, &CommandeCardDelegate::tapped, this, &CommandePage::onTapped);
        connect(cardDelegate_, &CommandeCardDelegate::iconTapped, this, [this](const Commande& o, CommandeCardDelegate::Icon i) {
            if (i == CommandeCardDelegate::Icon::edit) askEdit(o, OrderActions::Path::card);
            else confirmTrash(o);
        });
    }

    QWidget* states = nullptr;
    if (state_->isArchiveMode()) {
        // The archive has a model of its own, made here as a child of the list and filled by
        // refreshArchive. The live list instead borrows the model kept by the state's list, which
        // is neither made nor deleted here.
        archive_ = new RecordListModel<Commande>([](const Commande& c) { return c.numeroCommande; }, list_);
        list_->setModel(archive_);
        QWidget* empty = ModulePageUi::emptyState(QStringLiteral("receipt_long"), T("no_orders_found_period"));
        archiveStatus_ = new LoadedListStatusView(list_, empty, [this] { state_->list().retryArchive(); });
        archiveStatus_->errorView()->setObjectName(QStringLiteral("archiveError"));
        archiveStatus_->errorText()->setObjectName(QStringLiteral("archiveErrorText"));
        archiveStatus_->retryButton()->setObjectName(QStringLiteral("archiveRetry"));
        states = archiveStatus_;
    } else {
        QueryListModel* model = state_->list().model();
        list_->setModel(model);
        ListStateTexts texts;
        texts.emptyIcon = QStringLiteral("receipt_long");
        texts.emptyTitle = T("no_orders_found_period");
        states = new ModelStatusView(model, list_, texts);
    }

    if (table) {
        listArea_ = ListPageViews::tableCard(QStringLiteral("ordersTableScroll"), CommandeListCells::tableMinimumWidth(),
                                             new TableHeader(rowDelegate_), states);
    } else {
        listArea_ = states;
    }
    listHost_->addWidget(listArea_, 1);
    // A new archive model starts empty, so it is filled at once from what has already been loaded.
    // On the live list this call does nothing.
    refreshArchive();
    // The new list has no settled width until the layout has run, so the tiles are measured on the
    // next turn of the event loop. With the page as context, the call is dropped if the page is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { sizeTiles(); });
}

// Fits the cards to the width by rounding the number of columns up, so that tiles shrink below
// their maximum instead of leaving a gap at the side. With a maximum of 300, a gap of 10 and 1000
// available, a step is 310, the columns are 1309 / 310 = 4 and a tile is 1000 / 4 - 10 = 240. A
// phone takes one column, and 160 is the least width set.
void CommandePage::sizeTiles() {
    if (!cardDelegate_ || !list_) return;
    // One pixel is held back so that a full row stays narrower than the viewport. Before the first
    // layout there may be no width at all, and the tiles then wait for a later call.
    const int avail = list_->viewport()->width() - 1;
    if (avail <= 0) return;
    const int step = cardDelegate_->maxTileWidth() + CommandeCardDelegate::gap;
    const int cols = mobile_ ? 1 : qMax(1, (avail + step - 1) / step);
    const int tile = qMax(160, avail / cols - CommandeCardDelegate::gap);
    cardDelegate_->setTileWidth(tile);
    // The width changed inside the delegate, which the view cannot notice by itself, so it is told
    // to lay its items out again.
    list_->doItemsLayout();
}

// Null on the live list, which has no archive status view. A rebuild makes a new view, so the
// pointer should be fetched again after one.
QWidget* CommandePage::archiveError() const { return archiveStatus_ ? archiveStatus_->errorView() : nullptr; }

QPushButton* CommandePage::archiveRetry() const { return archiveStatus_ ? archiveStatus_->retryButton() : nullptr; }

// Shows one archive state at a time, with loading ahead of an error and an error ahead of the
// records. The records are set before the row count is read, since that count decides between the
// empty notice and the list.
void CommandePage::refreshArchive() {
    if (!archive_ || !archiveStatus_) return;
    OrderListService& list = state_->list();
    if (list.archiveLoading()) {
        archiveStatus_->showLoading();
        return;
    }
    if (!list.archiveError().isEmpty()) {
        archiveStatus_->showError(list.archiveError());
        return;
    }
    archive_->setRecords(list.filteredArchiveCommandes());
    archiveStatus_->showLoaded(archive_->rowCount() == 0);
}

void CommandePage::onTapped(const Commande& order) { openCommandeModal(order); }

namespace {
// The closing sheet's transition ends before the next one rises. Its inputs are its own
// parameters: a coroutine keeps those, not a lambda's captures.
QCoro::Task<void> openAfterClosing(QPointer<CommandePage> page, Commande order) {
    // The page is tested on both sides of the wait, because it can be destroyed while the
    // coroutine is suspended.
    if (!page) co_return;
    co_await deferOverlayPresentation(page->state().clock());
    if (page) page->openCommandeModal(order);
}

// The sheet closed first; the return recorded, a fresh sheet shows the order as it left it.
QCoro::Task<void> recordRetourDefectueux(QPointer<CommandePage> page, Commande order) {
    if (!page) co_return;
    co_await deferOverlayPresentation(page->state().clock());
    if (!page) co_return;
    QCoro::Task<std::optional<Commande>> recording = page->state().recordRetourDefectueux(order);
    const std::optional<Commande> shown = co_await recording;
    // When no order comes back, no sheet is opened again. Otherwise the new sheet goes through the
    // same wait as any reopening.
    if (!shown || !page) co_return;
    co_await openAfterClosing(page, *shown);
}
}  // namespace

// Selects the order, closes the sheet already open and opens a new one wired to this page. The
// sheet receives callbacks instead of the page's methods, and each of them does nothing once the
// page is gone.
CommandeDetailSheet* CommandePage::openCommandeModal(const Commande& order) {
    state_->select(order);
    if (detailSheet_) detailSheet_->close();
    CommandeDetailSheet::Actions a;
    QPointer<CommandePage> self(this);
    a.openOriginal = [self](const Commande& original) {
        // The QPointer is passed on untested because the coroutine tests it itself, at its start
        // and after the wait.
        runInBackground(openAfterClosing(self, original), logBackgroundFailure(QStringLiteral("orders.original")));
    };
    a.openDiff = [self](const Commande& o) {
        if (self) self->openDiffModal(o);
    };
    a.openPrintDialog = [self](const Commande& o) {
        if (self) self->openPrintDialog(o);
    };
    a.edit = [self](const Commande& o) {
        if (self) self->askEdit(o, OrderActions::Path::detailSheet);
    };
    a.moveToTrash = [self](const Commande& o) {
        if (self) self->confirmTrash(o);
    };
    a.bonLivraison = [self](const Commande& o, const QString& value) {
        if (self) self->runBonLivraison(o, value);
    };
    a.payCredit = [self](const Commande& o) {
        if (self) self->payCredit(o);
    };
    a.retourDefectueux = [self](const Commande& o) {
        runInBackground(recordRetourDefectueux(self, o), logBackgroundFailure(QStringLiteral("orders.retourDefectueux")));
    };
    a.printPayment = [self](const Commande& o, const docdb::Map& entry, qsizetype index) {
        if (self) self->printPayment(o, entry, index);
    };
    a.editPayment = [self](const Commande& o, const docdb::Map& entry, qsizetype index) {
        if (self) self->editPayment(o, entry, index);
    };
    a.deletePayment = [self](const Commande& o, const docdb::Map& entry, qsizetype index) {
        if (self) self->deletePayment(o, entry, index);
    };
    a.chip = [self](const Commande& o, CommandeDetailView::Chip chip) {
        if (self) self->runChip(o, chip);
    };
    auto* sheet = new CommandeDetailSheet(*state_, toasts_, order, std::move(a), this);
    detailSheet_ = sheet;
    sheet->open();
    return sheet;
}

void CommandePage::openPrintDialog(const Commande& order) {
    const CommandeDocumentPorts& docs = state_->documents();
    // With no invoice port there is nothing to print from, so the request ends without a dialog.
    if (!docs.invoice) return;
    auto* sheet = new PrintActionSheet(T("print_invoice_title"), docs.printSheet(order), windowReceiptFeedback(toasts_).error, this);
    sheet->setObjectName(QStringLiteral("commandePrintDialog"));
    sheet->open();
}

void CommandePage::openDiffModal(const Commande& order) {
    // An order without historique has no earlier version to compare with, so nothing opens.
    if (!order.historique) return;
    // The page's shop currency, as the replaced version's card shows it.
    auto* sheet = new CommandeDiffSheet(order, state_->shop().devise, this);
    sheet->open();
}

void CommandePage::runBonLivraison(const Commande& order, const QString& value) {
    const CommandeDocumentPorts& docs = state_->documents();
    if (!docs.bonLivraison) return;
    runInBackground(BonLivraisonMenu::run(value, order, docs, windowReceiptFeedback(toasts_)),
                    logBackgroundFailure(QStringLiteral("orders.bonLivraison")));
}

// The state's answer leads one of three ways: no edit means refusal and an error notice, a free
// invoice is opened for editing straight away, and the rest is put as a question whose title and
// text come from the answer.
void CommandePage::askEdit(const Commande& order, OrderActions::Path path) {
    const std::optional<OrderActions::Edit> edit = state_->editFor(order, path);
    if (!edit) {
        MakeForm::errorMessage(toasts_, T("access_denied"), T("error"));
        return;
    }
    if (edit->freeInvoice) {
        runInBackground(state_->runEdit(order, *edit), logBackgroundFailure(QStringLiteral("orders.edit")));
        return;
    }
    MessageBox::ConfirmOptions o;
    o.onConfirmText = T("continue");
    QPointer<CommandePage> self(this);
    MessageBox::confirm(
        AppTranslations::tr(edit->textKey),
        [self, order, e = *edit] {
            if (self) runInBackground(self->state_->runEdit(order, e), logBackgroundFailure(QStringLiteral("orders.edit")));
        },
        AppTranslations::tr(edit->titleKey), o, this);
}

void CommandePage::confirmTrash(const Commande& order) {
    // Permission is checked before the question is put, so a user who may not trash the order sees
    // the refusal and no dialog.
    if (!state_->allows(OrderActions::Action::moveToTrash, order)) {
        MakeForm::errorMessage(toasts_, T("access_denied"), T("error"));
        return;
    }
    // The callback must exist before the dialog does, yet has to close it. Both share this slot,
    // which is filled once confirm returns the dialog; the QPointer inside turns null if the
    // dialog is destroyed first.
    auto holder = std::make_shared<QPointer<MessageBoxDialog>>();
    QPointer<CommandePage> self(this);
    const auto run = [self, holder, order, &toasts = toasts_]() -> QCoro::Task<void> {
        if (!self) co_return;
        const OrderActions::Outcome out = co_await self->state_->moveToTrash(order);
        if (out.ok) {
            if (*holder) (*holder)->close();
            MakeForm::successMessage(toasts, out.message, T("success"));
        } else {
            // The question stays open on a refusal.
            MakeForm::errorMessage(toasts, out.message, T("error"));
        }
    };
    MessageBox::ConfirmOptions o;
    o.onConfirmText = T("delete");
    o.onCancelText = T("cancel");
    *holder = MessageBox::confirm(
        T(order.proFormat ? "move_proforma_to_trash" : "move_order_to_trash"),
        [run] { runInBackground(run(), logBackgroundFailure(QStringLiteral("orders.trash"))); }, T("confirmation"), o, this);
}
