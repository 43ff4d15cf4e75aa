/*
 * Shows one shop's inventory counts and lets the user filter, open, print, delete and start them,
 * with InventairePageState holding the data, the filters and the selection. Gestures call the
 * state or open sheets, and the state's signals come back to repaint the list, the texts and the
 * detail panel. The constructor builds the widgets once, then a first relayout() adds the filters
 * and decides what is visible. From then on relayout() turns window size and view mode into phone_
 * and table_, which the tap and detail code read. The picked dates' text lives in the page, so
 * syncTexts() has to join it with the state.
 */
#include "stock_control/ui/inventaire_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "shell/ui/filter_fields.h"
#include "shell/ui/module_page_frame.h"
#include "stock_control/inventaire_page_state.h"
#include "stock_control/inventaire_sync_service.h"
#include "stock_control/pending_inventaires_state.h"
#include "stock_control/ui/inventaire_detail_view.h"
#include "stock_control/ui/inventaire_form_sheet.h"
#include "stock_control/ui/inventaire_guide.h"
#include "stock_control/ui/inventaire_item_delegate.h"
#include "stock_control/ui/pending_inventaires_widget.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_layout.h"
#include "ui/date_fields.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pos_mobile_list_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString ipText(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

QLabel* ipLabel(const QString& text, int size, int weight, Theme::Tone tone, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    // Plain text shows characters such as < and & as they are; Qt's default detection would render
    // a text that looks like markup as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(Theme::font(size, weight));
    Theme::setTone(l, tone);
    return l;
}

// The icon, the title and the line under it, centred: the detail panel's invitation.
QWidget* ipInvitation(const QString& title, const QString& subtitle) {
    // Created without a parent: refreshDetailPanel() adds it to detailHost_, and the layout hands
    // it to the panel, which then owns it.
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("inventaireDetailInvite"));
    auto* l = new QVBoxLayout(w);
    // This stretch and the equal one at the end share the spare height, which keeps the block in
    // the middle.
    l->addStretch(1);
    l->addWidget(Icons::label(QStringLiteral("inventory"), Theme::greyLight, 64, w), 0, Qt::AlignHCenter);
    QLabel* t = ipLabel(title, 17, 700, Theme::Tone::slateDark, w);
    t->setAlignment(Qt::AlignCenter);
    l->addWidget(t);
    QLabel* s = ipLabel(subtitle, 14, 400, Theme::Tone::muted, w);
    s->setAlignment(Qt::AlignCenter);
    l->addWidget(s);
    l->addStretch(1);
    return w;
}
}  // namespace

InventairePage::InventairePage(StockControlSources sources, StockSources stock, ToastCenter& toasts, Boutique shop, bool withDrawer,
                               Navigator& nav, Hooks hooks, BarcodeWedgeFilter* scanner, QWidget* parent)
    : QWidget(parent),
      sources_(sources),
      stock_(stock),
      toasts_(toasts),
      hooks_(std::move(hooks)),
      scanner_(scanner),
      state_(new InventairePageState(sources, std::move(shop), this)),
      pending_(new PendingInventairesState(InventaireSyncService(sources), this)) {
    setObjectName(QStringLiteral("inventairePage"));
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("inventaireContent"));
    auto* body = new QVBoxLayout(content_);
    body->setContentsMargins(12, 8, 12, 0);
    body->setSpacing(8);
    body->addWidget(new PendingInventairesWidget(*pending_, toasts_, content_));
    heading_ = ipLabel(QString(), 17, 800, Theme::Tone::ink, content_);
    heading_->setObjectName(QStringLiteral("inventaireHeading"));
    heading_->setAlignment(Qt::AlignCenter);
    body->addWidget(heading_);
    filtersHost_ = new QVBoxLayout;
    filtersHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(filtersHost_);

    list_ = ModulePageUi::paintedList(QStringLiteral("inventaireList"), 96);  // room for the floating buttons
    // The delegate gets callbacks, not copies, so it reads the row and the selected id from the
    // state when it needs them. That is why selectionChanged only has to repaint the viewport. An
    // empty id stands for no selection, and canDelete() is read once, here.
    delegate_ = new InventaireItemDelegate([s = state_](int row) { return s->inventaireAt(row); },
                                           [s = state_] { return s->selected() ? s->selected()->id : QString(); }, state_->canDelete(), list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(state_->list());
    ListPageViews::onRowTap(list_, [this](int row, const QPoint& at) { tapRow(row, at); });
    list_->setMouseTracking(true);
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("inventory");
    texts.emptyTitle = T("inventory_none_found");
    texts.emptySubtitle = T("inventory_start_first");
    // The table keeps its width and scrolls sideways on a narrower window; the empty and error
    // panels stand outside it, at the panel's own width.
    listInner_ = new QWidget;
    listInner_->setObjectName(QStringLiteral("inventaireListInner"));
    auto* inner = new QVBoxLayout(listInner_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    // The header sits in the same scrolled widget as the list, so titles and columns move sideways
    // together.
    header_ = InventaireItemDelegate::header();
    inner->addWidget(header_);
    inner->addWidget(list_, 1);
    tableScroll_ = new QScrollArea;
    tableScroll_->setObjectName(QStringLiteral("inventaireTableScroll"));
    // Resizable lets listInner_ fill the viewport when there is room; below its minimum width,
    // which relayout() sets, it scrolls instead.
    tableScroll_->setWidgetResizable(true);
    tableScroll_->setFrameShape(QFrame::NoFrame);
    // Vertical scrolling belongs to the list itself, which keeps the header in place above the
    // rows.
    tableScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableScroll_->setWidget(listInner_);
    status_ = new ModelStatusView(state_->list(), tableScroll_, [this] { return emptyState(); }, texts);
    auto* listCard = new Card(content_);
    listCard->setObjectName(QStringLiteral("inventaireListPanel"));
    auto* lv = new QVBoxLayout(listCard);
    lv->setContentsMargins(Card::shadowMargins());
    lv->addWidget(status_);

    detailPanel_ = new Card(content_);
    detailPanel_->setObjectName(QStringLiteral("inventaireDetailPanel"));
    detailHost_ = new QVBoxLayout(detailPanel_);
    detailHost_->setContentsMargins(Card::shadowMargins() + QMargins(8, 8, 8, 8));
    auto* panels = new QHBoxLayout;
    panels->setSpacing(8);
    // The stretches share the width 2 to 4: of 908 pixels, 8 go to the spacing, 300 to the list
    // and 600 to the detail. When relayout() hides the detail panel, the list takes the whole
    // width.
    panels->addWidget(listCard, 2);
    panels->addWidget(detailPanel_, 4);
    body->addLayout(panels, 1);

    ModulePageSetup setup;
    setup.title = ipText("inventory_history");
    // The shop parameter was moved from in the initialiser list, so it is read back from the
    // state.
    setup.shop = state_->shop();
    setup.withDrawer = withDrawer;
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    // Scanning needs both the right to count and a hook that opens the sheet. Otherwise
    // scanAction_ stays null, and relayout() tests for that.
    if (state_->canCount() && hooks_.openScan)
        scanAction_ = frame_->addBarAction(QStringLiteral("qr_code_scanner"), QStringLiteral("inventaireScanAction"), ipText("inventory_scan"),
                                           [this] { openScan(); });
    wideActions_ << frame_->addBarAction(QStringLiteral("help_outline"), QStringLiteral("inventaireGuideAction"), ipText("usage_guide"),
                                         [this] { showGuide(); });
    // The page empties its own texts before the state refreshes: syncTexts() shows whatever
    // dateText_ holds, and it writes the user field only while a user is chosen, so it would leave
    // an old name standing.
    wideActions_ << frame_->addBarAction(QStringLiteral("refresh"), QStringLiteral("inventaireRefresh"), ipText("refresh"), [this] {
        dateText_.clear();
        if (user_) user_->clear();
        state_->refresh();
    });
    wideActions_ << frame_->addBarAction(QStringLiteral("chevron_left"), QStringLiteral("previousDay"), QString(),
                                         [this] { state_->updateDateRange(-1); });
    wideActions_ << frame_->addBarAction(QStringLiteral("chevron_right"), QStringLiteral("nextDay"), QString(),
                                         [this] { state_->updateDateRange(1); });
    viewToggle_ = frame_->addBarAction(QStringLiteral("view_module"), QStringLiteral("inventaireViewToggle"), QString(), [this] {
        // The relayout is forced so that the toggle's icon, which follows tableView(), is renewed
        // even if phone_ and table_ come out unchanged.
        state_->toggleView();
        relayout(true);
    });
    // On a phone relayout() hides the bar's buttons, so this menu repeats scan, guide and refresh.
    // The day steps and the view toggle have no entry in it.
    QList<PosMobileListUi::MenuEntry> entries;
    if (state_->canCount() && hooks_.openScan)
        entries << PosMobileListUi::MenuEntry{QStringLiteral("qr_code_scanner"), ipText("inventory_scan"), [this] { openScan(); }};
    entries << PosMobileListUi::MenuEntry{QStringLiteral("help_outline"), ipText("usage_guide"), [this] { showGuide(); }};
    entries << PosMobileListUi::MenuEntry{QStringLiteral("refresh"), ipText("refresh"), [this] {
                                              dateText_.clear();
                                              if (user_) user_->clear();
                                              state_->refresh();
                                          }};
    overflow_ = PosMobileListUi::appBarOverflowMenu(entries);
    overflow_->setObjectName(QStringLiteral("inventaireOverflow"));
    frame_->addBarWidget(overflow_);

    if (state_->canCount()) {
        fab_ = ModulePageUi::fab(ipText("do_inventory"), [this] { openForm(); });
        fab_->setObjectName(QStringLiteral("inventaireFab"));
        fab_->setToolTip(ipText("do_inventory"));
        // The button is a child of content_ but in no layout: it floats over the list, and
        // placeFabs() has to position it.
        fab_->setParent(content_);
        if (hooks_.openScan) {
            scanFab_ = ModulePageUi::fab(QString(), [this] { openScan(); }, QStringLiteral("qr_code_scanner"));
            scanFab_->setObjectName(QStringLiteral("inventaireScanFab"));
            scanFab_->setToolTip(ipText("inventory_scan"));
            scanFab_->setParent(content_);
        }
        // The page's own resize comes before content_ gets its new geometry, so the buttons follow
        // the events of content_ itself. Without the right to count there is nothing to place and
        // no filter is installed.
        content_->installEventFilter(this);
    }

    // relayout(false) returns early when neither phone_ nor table_ changes, which is the usual
    // case for new data, so the texts and the detail are refreshed here on their own.
    connect(state_, &InventairePageState::changed, this, [this] {
        relayout(false);
        syncTexts();
        refreshDetailPanel();
    });
    connect(state_, &InventairePageState::selectionChanged, this, [this] {
        list_->viewport()->update();
        refreshDetailPanel();
    });
    connect(state_, &InventairePageState::toast, this, [this](bool ok, const QString& message, const QString& title) {
        if (ok) MakeForm::successMessage(toasts_, message, title);
        else MakeForm::errorMessage(toasts_, message, title);
    });
    // The invitation shows only while the query holds a count.
    QueryListModel* model = state_->list();
    connect(model, &QAbstractItemModel::modelReset, this, [this] { refreshDetailPanel(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { refreshDetailPanel(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { refreshDetailPanel(); });
    pending_->check();
    // The page doesn't wait for the users. The filter field reads them through callbacks, so a
    // list that arrives later is still found, and a failure goes to the log handler.
    runInBackground(state_->loadUsers(), logBackgroundFailure(QStringLiteral("inventory users")));
    // Must come last: it touches nearly every widget built above. As laidOut_ is still false, it
    // also builds the filters, which sets dates_ and user_ before syncTexts() uses them.
    relayout(true);
}

InventairePage::~InventairePage() = default;

// Judges the whole window, so a page that gets only part of its width isn't taken for a phone.
// Until the window is visible, the page's own size is used instead.
bool InventairePage::phone() const {
    const QWidget* w = window();
    const QSize size = w && w->isVisible() ? w->size() : this->size();
    return isMobile(ScreenMetrics{QSizeF(size), 1.0});
}

// Builds a fresh filter card for one width class and points dates_ and user_ at its new fields.
// They start without the current values; the syncTexts() call later in relayout() puts those back.
QWidget* InventairePage::buildFilters(bool phone) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("inventaireFilters"));
    // A phone stacks them: half its width cuts the user field's label.
    QBoxLayout* grid = phone ? static_cast<QBoxLayout*>(new QVBoxLayout(card)) : new QHBoxLayout(card);
    grid->setContentsMargins(Card::shadowMargins() + QMargins(6, 6, 6, 6));
    grid->setSpacing(8);

    QWidget* datesBox = FilterFields::dateRange(T("filter_by_date"), QStringLiteral("inventaireFilterDates"),
                                                [this] { pickDates(); },
                                                [this] {
                                                    // Emptied before the state is told, so a syncTexts()
                                                    // run by its changed signal already finds no date.
                                                    dateText_.clear();
                                                    state_->setDateRange(std::nullopt);
                                                },
                                                &dates_);
    // The callbacks give the field its suggestions, the users, the choice, whether one is set and
    // how to clear it. The written return type passes the users on by reference; a plain lambda
    // would return a copy of the vector.
    QWidget* userField = FilterFields::users(
        T("filter_by_user"), QStringLiteral("inventaireFilterUser"),
        {[this](const QString& text) { return state_->userSuggestions(text); }, [this]() -> const std::vector<Utilisateur>& { return state_->users(); },
         [this](const Utilisateur& u) { state_->chooseUser(u); }, [this] { return state_->userId().has_value(); }, [this] { state_->clearUser(); }},
        &user_);
    grid->addWidget(datesBox, 1);
    grid->addWidget(userField, 1);
    return card;
}

QWidget* InventairePage::emptyState() {
    // The line under the title is ours, above the buttons: the kit's own wraps it into fewer
    // lines' height than it takes.
    auto* below = new QWidget;
    auto* v = new QVBoxLayout(below);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    QLabel* hint = ipLabel(T("inventory_start_first"), 14, 500, Theme::Tone::slate, below);
    hint->setObjectName(QStringLiteral("inventaireEmptyHint"));
    // ipLabel() turns wrapping on; it is turned off again here so that the hint needs just one
    // line's height.
    hint->setWordWrap(false);
    hint->setAlignment(Qt::AlignCenter);
    v->addWidget(hint, 0, Qt::AlignHCenter);
    // The same conditions as for the floating buttons: no right to count means only the text, no
    // scan hook means only the form button.
    if (state_->canCount()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addStretch(1);
        if (hooks_.openScan) {
            auto* scan = new QPushButton(ipText("inventory_scan"));
            Icons::setLeadingIcon(scan, QStringLiteral("qr_code_scanner"), Theme::brand, 20);
            scan->setObjectName(QStringLiteral("inventaireEmptyScan"));
            Theme::setLook(scan, "outlined");
            connect(scan, &QPushButton::clicked, this, [this] { openScan(); });
            row->addWidget(scan);
        }
        auto* form = new QPushButton(Icons::icon(QStringLiteral("add"), Theme::onBrand, 20), ipText("do_inventory"));
        form->setObjectName(QStringLiteral("inventaireEmptyForm"));
        Theme::setLook(form, "primary");
        connect(form, &QPushButton::clicked, this, [this] { openForm(); });
        row->addWidget(form);
        row->addStretch(1);
        v->addLayout(row);
    }
    QWidget* empty = ModulePageUi::emptyState(QStringLiteral("inventory"), T("inventory_none_found"), below);
    empty->setObjectName(QStringLiteral("inventaireEmpty"));
    return empty;
}

// Runs at every step of a window drag, which stays cheap because relayout(false) stops unless the
// phone or table decision flips.
void InventairePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout(false);
}

// Only watches: the base call returns false, so content_ still handles the event itself. Show
// matters as well as Resize, because placeFabs() skips a scan button that isn't visible yet.
bool InventairePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) placeFabs();
    return QWidget::eventFilter(watched, event);
}

// Applies the phone and table decisions to the widgets. Unforced, it does nothing once laid out
// while both decisions stay the same; forced, it reapplies them all but still keeps the filters
// unless the phone decision changed.
void InventairePage::relayout(bool force) {
    const bool nowPhone = phone();
    const bool table = state_->showTable(nowPhone);
    if (!force && laidOut_ && nowPhone == phone_ && table == table_) return;
    // The filters depend on the phone decision alone. Switching between cards and table keeps
    // them, and with them any text half typed in the user field.
    const bool filtersChanged = !laidOut_ || nowPhone != phone_;
    // These three are set before refreshDetailPanel() runs below, since it reads them to decide
    // whether the panel shows anything.
    laidOut_ = true;
    phone_ = nowPhone;
    table_ = table;
    if (filtersChanged) {
        dropWidget(filters_);
        filters_ = buildFilters(phone_);
        filtersHost_->addWidget(filters_);
    }
    frame_->setTitleLook(phone_ ? "appBarTitleSmall" : "appBarTitleMedium");
    if (scanAction_) scanAction_->setVisible(!phone_);
    for (QToolButton* b : wideActions_) b->setVisible(!phone_);
    viewToggle_->setVisible(!phone_);
    // The icon shows the view a tap leads to, not the current one: in table view it is the card
    // icon.
    viewToggle_->setIcon(Icons::icon(state_->tableView() ? QStringLiteral("view_module") : QStringLiteral("view_list"), Theme::onBrand, 22));
    overflow_->setVisible(phone_);
    heading_->setVisible(!phone_);
    header_->setVisible(table_);
    delegate_->setTable(table_);
    // The table's minimum width is what makes the scroll area scroll; with 0 the cards shrink to
    // the space there is.
    listInner_->setMinimumWidth(table_ ? InventaireItemDelegate::kTableMinWidth : 0);
    tableScroll_->setHorizontalScrollBarPolicy(table_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    detailPanel_->setVisible(!phone_ && !table_);
    // The view keeps the item geometry it has worked out, so after setTable() a repaint alone
    // would draw the new look in the old row rectangles.
    list_->doItemsLayout();
    list_->viewport()->update();
    if (scanFab_) scanFab_->setVisible(phone_);
    syncTexts();
    refreshDetailPanel();
    // Comes after scanFab_ was shown or hidden, because placeFabs() moves that button only while
    // it is visible.
    placeFabs();
}

// Puts the main button in place first, then stands the scan button on top of it, right edges
// aligned. Without fab_ there is no scanFab_ either, so one test covers both.
void InventairePage::placeFabs() {
    if (!fab_) return;
    ModulePageUi::placeFab(fab_);
    if (scanFab_ && scanFab_->isVisible()) {
        scanFab_->adjustSize();
        // QRect::right() is x + width - 1, hence the + 1. With fab_ at x 300, y 600 and 140 wide,
        // right() is 439; a 56 by 56 scan button goes to x 384 and y 532, ending at 439 with 12
        // pixels between the two.
        scanFab_->move(fab_->geometry().right() - scanFab_->width() + 1, fab_->y() - scanFab_->height() - 12);
        ModulePageUi::raiseFloating(scanFab_);
    }
}

// Needs dates_, so relayout() must have built the filters before this runs.
void InventairePage::syncTexts() {
    heading_->setText(state_->heading());
    if (dateText_.isEmpty()) dates_->setText(T("filter_by_date"), true);
    else dates_->setText(dateText_);
    // Without a chosen user the field is left alone, so typing isn't wiped by a refresh. The
    // comparison avoids setting the same text again, which would throw the cursor to the end.
    if (user_ && state_->userId() && user_->text() != state_->userText()) user_->setText(state_->userText());
}

// Rebuilds the panel's content from nothing: the selected count, else the invitation when the list
// has rows, else nothing. The old widget is dropped first, so the early returns leave an empty
// panel too.
void InventairePage::refreshDetailPanel() {
    dropWidget(detail_);
    if (laidOut_ && (phone_ || table_)) return;  // the detail opens in its sheet
    if (const std::optional<Inventaire>& selected = state_->selected()) {
        InventaireDetailView::Actions actions;
        // A copy, because the buttons' callbacks keep it: a reference would follow the state to
        // another selection, or to none.
        const Inventaire inv = *selected;
        actions.print = [this, inv] { printInventaire(inv); };
        if (state_->canDelete()) actions.remove = [this, inv] { confirmDeleteInventaire(inv); };
        detail_ = new InventaireDetailView(inv, actions, sources_.clock, &stock_.images, detailPanel_);
    } else if (state_->list()->rowCount() > 0) {
        detail_ = ipInvitation(T("inventory_select_one"), T("inventory_select_one_hint"));
    } else {
        return;
    }
    detailHost_->addWidget(detail_);
}

void InventairePage::pickDates() {
    const QDate today = sources_.clock.now().date();
    // The calendar opens on the first day of the current range, or on today when there is none;
    // the range itself is then marked by setRange().
    auto* dialog = new CalendarDialog(state_->dateRange() ? state_->dateRange()->first.date() : today, true, QDate(2023, 1, 1), QDate(2100, 1, 1),
                                      window());
    if (const auto& r = state_->dateRange()) dialog->setRange(r->first.date(), r->second.date());
    dialog->onPicked([this](const QVariant& v) {
        const QVariantList pair = v.toList();
        // Anything but a from and to pair is ignored, which leaves the present filter as it was.
        if (pair.size() != 2) return;
        const QDate from = pair[0].toDate(), to = pair[1].toDate();
        dateText_ = from == to ? DateBounds::dayMonthYear(from) : DateBounds::dayMonthYear(from) + QStringLiteral(" - ") + DateBounds::dayMonthYear(to);
        // The range covers both end days whole: 3 to 5 May runs from 3 May 00:00:00 to 5 May
        // 23:59:59. A single day has the same date at both ends and is written once in dateText_,
        // set beforehand so that syncTexts() finds it.
        state_->setDateRange(InventairePageState::DateRange{QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59))});
    });
    dialog->open();
}

void InventairePage::tapRow(int row, const QPoint& inRow) {
    const std::optional<Inventaire> inv = state_->inventaireAt(row);
    if (!inv) return;
    const QRect rect = list_->visualRect(state_->list()->index(row));
    // The delegate's buttons are not widgets, so a tap on one arrives as a tap on the row and is
    // matched against their squares. A hit returns before select(), so printing or deleting from a
    // row leaves the selection as it was.
    for (const auto& [action, square] : delegate_->actionRects(rect))
        if (square.contains(inRow)) {
            if (action == InventaireItemDelegate::Action::imprimer) printInventaire(*inv);
            else confirmDeleteInventaire(*inv);
            return;
        }
    // The selection comes first because openInventaireModal() reads it back from the state. With
    // cards on a wide window no sheet opens; the detail appears in the panel through
    // selectionChanged.
    state_->select(*inv);
    if (phone_ || table_) openInventaireModal();
}

// Shows the selected count in a sheet, with the same actions as the panel, and does nothing
// without a selection. The view works on its own copy, so a later selection doesn't change an open
// sheet.
void InventairePage::openInventaireModal() {
    const std::optional<Inventaire>& selected = state_->selected();
    if (!selected) return;
    const Inventaire inv = *selected;
    InventaireDetailView::Actions actions;
    actions.print = [this, inv] { printInventaire(inv); };
    if (state_->canDelete()) actions.remove = [this, inv] { confirmDeleteInventaire(inv); };
    auto* view = new InventaireDetailView(inv, actions, sources_.clock, &stock_.images);
    auto* wrap = new QWidget;
    auto* wl = new QVBoxLayout(wrap);
    wl->setContentsMargins(12, 0, 12, 12);
    wl->addWidget(view);
    // Kept in a QPointer, which turns null when the sheet is destroyed, so
    // confirmDeleteInventaire() can test it at any later time.
    detailSheet_ = ModulePageUi::showSheet(wrap, window(), QStringLiteral("inventory"), QString(), ipText("inventory_history"), 0.85);
    if (detailSheet_) detailSheet_->setObjectName(QStringLiteral("inventaireDetailSheet"));
}

void InventairePage::openForm() {
    // Checked again although the buttons are only made with this right: the method is public and
    // can be called without them.
    if (!state_->canCount()) return;
    InventaireFormSheet::Context context{stock_, toasts_, *state_, scanner_, {}};
    if (hooks_.openScan) context.openScan = [this] { openScan(); };
    InventaireFormSheet::openChoice(context, window());
}

void InventairePage::openScan() {
    if (!hooks_.openScan || !state_->canCount()) return;
    // The sheet may report back after the page is gone; the guarded pointer then makes the
    // callback do nothing. A sheet closed without a saved count leaves the list alone as well.
    QPointer<InventairePage> self(this);
    hooks_.openScan(state_->shop(), window(), [self](bool saved) {
        if (saved && self) self->state_->renewListKey();
    });
}

void InventairePage::showGuide() { InventaireGuide::show(window()); }

void InventairePage::printInventaire(const Inventaire& inventaire) {
    if (hooks_.print) hooks_.print(inventaire);
}

// Asks first, then deletes in the background. The count is copied into the answer's callback,
// which runs after this method has returned.
void InventairePage::confirmDeleteInventaire(const Inventaire& inventaire) {
    if (!state_->canDelete()) return;
    MessageBox::confirm(
        QStringLiteral("Voulez-vous vraiment supprimer cet inventaire ?"),
        [this, inventaire] {
            // The question lies on top, so closeTop() takes that one. The detail sheet is closed
            // next through its own pointer, if one is still open, so it doesn't go on showing the
            // count being deleted.
            ModalOverlay::closeTop(QVariant(), window());
            if (detailSheet_) detailSheet_->close();
            MakeForm::waitWidget(true);
            // The task is passed as a parameter, not captured: a coroutine keeps its parameters in
            // its own frame, while captures live in the lambda, a temporary that is gone by the
            // time the coroutine resumes. The wait indicator goes once the deletion has finished.
            runInBackground([](QCoro::Task<bool> removing) -> QCoro::Task<void> {
                co_await removing;
                MakeForm::waitWidget(false);
            }(state_->deleteInventaire(inventaire)));
        },
        QStringLiteral("Supprimer l'inventaire"), {}, window());
}
