/*
 * Puts the customer page together and turns taps into actions. ClientPageState holds the list,
 * filter, selection and rights; its signals make the page refresh its bar, controls, list or
 * detail pane, and those parts are replaced as whole widgets when their form changes. relayout()
 * settles between the phone and the desktop form, and the rebuild methods read that choice from
 * shownMobile_, so it must be set before they run. Actions open sheets or start coroutines in the
 * background, whose callbacks hold guarded pointers because they can finish after the page is
 * gone.
 */
#include "customers/ui/client_page.h"

#include "customers/client_page_rules.h"
#include "customers/ui/client_card_delegate.h"
#include "customers/ui/client_credit_presenter.h"
#include "customers/ui/client_detail_view.h"
#include "customers/ui/client_form_sheet.h"
#include "customers/ui/client_list_paint.h"
#include "customers/ui/client_orders_sheet.h"
#include "customers/ui/client_page_sheets.h"
#include "customers/ui/client_row_delegate.h"
#include "customers/ui/client_stats_view.h"
#include "customers/ui/credit_order_sheet.h"
#include "customers/ui/credit_reminders_sheet.h"
#include "documents/order_print_ports.h"
#include "documents/ui/receipt_sheets.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "session/session_user_source.h"
#include "shell/ui/module_page_frame.h"
#include "spreadsheet/ui/client_import_sheet.h"
#include "ui/badge_button.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/loaded_list_status_view.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pos_mobile_list_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kClientsTabIndex = 3;

// The table's titles in capitals over the rows' cells.
class TableHeader : public QWidget {
public:
    explicit TableHeader(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("clientsTableHeader"));
        setFixedHeight(44);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), PosTableUi::headerFill);
        p.setFont(Theme::font(11, 800));
        p.setPen(PosTableUi::headerText);
        const QStringList t = ClientRowDelegate::headerLabels();
        // The cells come from the row delegate, so the column geometry is kept in one place; a
        // change there moves the titles too.
        const QList<QRect> cells = ClientRowDelegate::cells(rect());
        QStringList drawn;
        // The loop stops at the shorter of the two lists, so a title without a cell is skipped.
        // The last title is centred: with six titles, that is index 5.
        for (int i = 0; i < t.size() && i < cells.size(); ++i) {
            const Qt::Alignment a = i == t.size() - 1 ? Qt::AlignHCenter : Qt::AlignLeft;
            drawn << PosTableUi::paintHeaderTitle(p, cells[i], t[i], a);
        }
        // Keeps the texts as they were painted in a property, renewed at each paint, since a
        // painted title has no widget to read it from.
        setProperty(PosTableUi::paintedTextsProperty, drawn);
    }
};

}  // namespace

ClientPage::ClientPage(Boutique shop, bool withDrawer, Navigator& nav, ClientPageSources sources, ToastCenter& toasts,
                       std::optional<ExcelService> excel, ClientDetailPorts detail, QWidget* parent)
    : ClientPage(ClientPageArgs{std::move(shop), withDrawer, std::nullopt, std::nullopt}, nav, std::move(sources), toasts, std::move(excel),
                 std::move(detail), parent) {}

// The members are initialised in the order the header declares them: detail_ takes both *state_
// and ports_.sources, so it must stay declared after them. args is passed on without a move
// because its withDrawer is read again for the frame.
ClientPage::ClientPage(ClientPageArgs args, Navigator& nav, ClientPageSources sources, ToastCenter& toasts,
                       std::optional<ExcelService> excel, ClientDetailPorts detail, QWidget* parent)
    : QWidget(parent),
      state_(new ClientPageState(args, nav, std::move(sources), this)),
      toasts_(toasts),
      excel_(std::move(excel)),
      ports_(std::move(detail)),
      detail_(new ClientDetailState(*state_, nav, ports_.sources, this)) {
    setObjectName(QStringLiteral("ClientPage"));
    sources.session.followUpdates(&state_->shop());

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(10);
    controlsHost_ = new QVBoxLayout;
    controlsHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(controlsHost_);
    // Starts in the desktop form, as the rest of the page does while shownMobile_ is empty;
    // relayout() corrects it once the page is visible.
    stats_ = new ClientStatsView(*state_, false);
    body->addWidget(stats_);
    listHost_ = new QVBoxLayout;
    listHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(listHost_, 1);

    ModulePageSetup setup;
    setup.title = state_->shop().nom.toUpper();
    setup.shop = state_->shop();
    setup.withDrawer = args.withDrawer;
    setup.tabIndex = kClientsTabIndex;
    frame_ = new ModulePageFrame(nav, setup, content, this);

    // The day's reminders: their count on the bell, until it has come no badge.
    reminders_ = new BadgeButton(QStringLiteral("notifications"), QStringLiteral("creditReminders"), T("credit_reminders"));
    connect(reminders_, &QToolButton::clicked, this, [this] { openReminders(); });
    frame_->addBarWidget(reminders_);
    QList<PosMobileListUi::MenuEntry> entries{{QStringLiteral("help_outline"), T("user_guide"), [this] { openGuide(); }}};
    entries.append({QStringLiteral("campaign"), T("sms_campaign"), [this] { openSmsCampaign(); }});
    // This entry is decided once, here. The bar's own import button is checked again at each
    // updateBar(), so a right that changes later shows there but not in this menu.
    if (state_->mayImport() && excel_) entries.append({QStringLiteral("file_upload"), T("excel_import"), [this] { openImport(); }});
    overflow_ = PosMobileListUi::appBarOverflowMenu(entries);
    frame_->addBarWidget(overflow_);
    guide_ = frame_->addBarAction(QStringLiteral("help_outline"), QStringLiteral("userGuide"), T("user_guide"), [this] { openGuide(); });
    sms_ = frame_->addBarAction(QStringLiteral("campaign"), QStringLiteral("smsCampaign"), T("sms_campaign"),
                                [this] { openSmsCampaign(); });
    // The import creates customers, so only those who may add them see it.
    import_ = frame_->addBarAction(QStringLiteral("file_upload"), QStringLiteral("excelImport"), T("excel_import"),
                                   [this] { openImport(); });
    toggle_ = frame_->addBarAction(QStringLiteral("view_module"), QStringLiteral("viewToggle"), QString(),
                                   [this] { state_->toggleView(); });

    fab_ = ModulePageUi::fab(QString(), [this] { addClient(); }, QStringLiteral("person_add"));
    fab_->setObjectName(QStringLiteral("addClientFab"));
    fab_->setToolTip(T("add_client"));
    // The button belongs to the page and to no layout, so it can float over the frame; placeFab()
    // has to position it by hand.
    fab_->setParent(this);
    fab_->hide();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Keeps the layout from forcing its own minimum size on the page, so the window can become
    // narrow enough for the phone form.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(frame_);

    connect(state_, &ClientPageState::viewChanged, this, [this] {
        updateBar();
        rebuildList();
    });
    connect(state_, &ClientPageState::filterChanged, this, [this] { rebuildControls(); });
    // A new selection refills the pane and repaints the list; the model and scroll position are
    // left alone.
    connect(state_, &ClientPageState::selectionChanged, this, [this] {
        updatePane();
        if (list_) list_->viewport()->update();
    });
    connect(state_, &ClientPageState::creditsChanged, this, [this] {
        if (!list_) return;
        // A card grows with its chips.
        if (cards_) list_->doItemsLayout();
        // Table rows have a uniform size, so a repaint is enough for them.
        list_->viewport()->update();
    });
    connect(state_, &ClientPageState::reminderChanged, this, [this] { updateBar(); });
    connect(state_, &ClientPageState::archiveChanged, this, [this] { refreshArchive(); });
    connect(state_, &ClientPageState::refreshed, this, [this] { refreshArchive(); });
    // These first builds run before the page is shown and so take the desktop form. The list is
    // built last because its pane depends on the state being ready and on the hosts created above.
    rebuildControls();
    updateBar();
    rebuildList();
}

ClientPage::~ClientPage() = default;

bool ClientPage::mobile() const { return ListPageViews::windowIsMobile(this); }

void ClientPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void ClientPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    relayout();
}

void ClientPage::relayout() {
    // Sizes received while hidden are ignored; showEvent() calls again when the page appears, so
    // nothing is missed.
    if (!isVisible()) return;
    const bool phone = mobile();
    // An empty optional differs from both true and false, so the first visible pass always counts
    // as a change, even on the desktop.
    const bool changed = shownMobile_ != phone;
    shownMobile_ = phone;
    // The state learns the form before the list is rebuilt from it. shownMobile_ is already set,
    // so a slot run from inside this call reads the new form.
    state_->layoutFor(phone);
    if (changed) {
        stats_->setMobile(phone);
        rebuildControls();
        updateBar();
        rebuildList();
    }
    // Runs at each resize, not just when the form changes, because the card width and the number
    // of rows wanted follow the viewport.
    sizeCards();
    if (fab_->isVisible()) ModulePageUi::placeFab(fab_);
}

void ClientPage::rebuildControls() {
    const bool phone = shownMobile_.value_or(false);
    // The text is taken from the old field before that field is given up; on the first build there
    // is none and the state's search text is used. Without this, changing the filter or the form
    // would empty the search.
    const QString text = search_ ? search_->text() : state_->searchText().value_or(QString());
    if (controls_) {
        controlsHost_->removeWidget(controls_);
        controls_->hide();
        // Deletion waits for the event loop, so a rebuild reached from a signal of one of these
        // controls doesn't destroy the sender while it is still emitting.
        controls_->deleteLater();
    }
    filterButton_ = new QPushButton(T("filter"));
    filterButton_->setObjectName(QStringLiteral("clientFilterButton"));
    filterButton_->setCursor(Qt::PointingHandCursor);
    const bool active = state_->hasActiveClientFilter();
    const QColor tone = active ? Theme::brand : Theme::slate;
    filterButton_->setIcon(Icons::icon(QStringLiteral("filter_list"), tone, 18));
    Theme::setTextColor(filterButton_, tone);
    connect(filterButton_, &QPushButton::clicked, this, [this] { openFilter(); });
    const auto onSearch = [this](const QString& t) { state_->setSearchText(t); };
    if (phone) {
        Theme::setLook(filterButton_, active ? "text strong" : "text");
        // The panel creates the search field itself and hands it back through the last argument,
        // so search_ is set on both branches before it is used below.
        controls_ = ModulePageUi::filterPanel(filterButton_, onSearch, T("search_client"), &search_);
    } else {
        Theme::setLook(filterButton_, active ? "outlined tall" : "bordered tall");
        controls_ = new QWidget;
        controls_->setObjectName(QStringLiteral("clientToolbar"));
        auto* row = new QHBoxLayout(controls_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        search_ = new QLineEdit;
        search_->setObjectName(QStringLiteral("clientSearch"));
        search_->setFixedHeight(44);
        connect(search_, &QLineEdit::textChanged, this, onSearch);
        row->addWidget(HeadingKit::fieldDecoration(search_, QStringLiteral("search"), QString(), T("search_client")), 1);
        filterButton_->setFixedHeight(44);
        row->addWidget(filterButton_);
        if (state_->mayAdd()) {
            QPushButton* add = nullptr;
            MakeForm::ButtonOptions o;
            o.fullWidthButton = false;
            o.size = 44;
            // The call returns the widget for the row and gives the button itself through add,
            // which is why the name and icon are set afterwards.
            row->addWidget(MakeForm::successBtn([this] { addClient(); }, T("add_client"), o, &add));
            add->setObjectName(QStringLiteral("addClientButton"));
            add->setIcon(Icons::icon(QStringLiteral("person_add"), Theme::onBrand, 18));
        }
    }
    // Putting the old text back would emit textChanged and start a search for what is already
    // being searched, so signals are held for that one call.
    search_->blockSignals(true);
    search_->setText(text);
    search_->blockSignals(false);
    controlsHost_->addWidget(controls_);
}

void ClientPage::updateBar() {
    const bool phone = shownMobile_.value_or(false);
    // The archive title comes first in either form; outside an archive the phone shows the list's
    // name and the desktop the shop's name in capitals.
    if (state_->isArchiveMode()) frame_->setTitle(T("currency_archive_clients_title"));
    else frame_->setTitle(phone ? T("clients_list") : state_->shop().nom.toUpper());
    reminders_->setBadgeText(state_->reminderBadge());
    // On the phone the overflow menu stands in for the separate bar buttons. The view toggle has
    // no counterpart there, since the phone has only cards.
    overflow_->setVisible(phone);
    guide_->setVisible(!phone);
    sms_->setVisible(!phone);
    import_->setVisible(!phone && state_->mayImport() && excel_);
    toggle_->setVisible(!phone);
    toggle_->setIcon(Icons::icon(state_->isTableView() ? QStringLiteral("view_module") : QStringLiteral("view_list"), Theme::onBrand));
    toggle_->setToolTip(T("view"));
    // The floating button is for the phone alone, as the desktop toolbar has its own add button,
    // and an archive takes no new customers through it.
    const bool fab = phone && state_->mayAdd() && !state_->isArchiveMode();
    fab_->setVisible(fab);
    if (fab) {
        // The frame fills the page as a sibling widget, so the button must be raised to stay above
        // it.
        fab_->raise();
        ModulePageUi::placeFab(fab_);
    }
}

QWidget* ClientPage::emptyState() {
    QWidget* action = nullptr;
    // Without the right to add, the action stays null and the empty list shows its texts alone.
    if (state_->mayAdd()) {
        QPushButton* add = nullptr;
        MakeForm::ButtonOptions o;
        o.fullWidthButton = false;
        action = MakeForm::successBtn([this] { addClient(); }, T("add_client"), o, &add);
        add->setObjectName(QStringLiteral("emptyAddClient"));
    }
    auto* w = ModulePageUi::emptyState(QStringLiteral("person"), T("no_client_found"), action, T("start_by_adding_first_client"));
    w->setObjectName(QStringLiteral("clientsEmpty"));
    return w;
}

void ClientPage::rebuildList() {
    const bool phone = shownMobile_.value_or(false);
    const bool table = !phone && state_->isTableView();
    // 0 is the phone's cards, 1 the table, 2 the desktop cards. The phone wins over the table
    // choice: with isTableView() true on a phone, table is false and the kind is 0.
    const int kind = phone ? 0 : table ? 1 : 2;
    // An unchanged kind keeps the existing widgets, and with them the scroll position. The first
    // call always goes on, as listArea_ is still null.
    if (listArea_ && shownKind_ == kind) return;
    shownKind_ = kind;
    if (listArea_) {
        listHost_->removeWidget(listArea_);
        listArea_->hide();
        listArea_->deleteLater();
    }
    // These all belonged to the area now awaiting deletion. They are cleared at once because other
    // methods test them for null to know which form is shown, and an old pointer would soon
    // dangle.
    rows_ = nullptr;
    cards_ = nullptr;
    pane_ = nullptr;
    paneDetail_ = nullptr;
    status_ = nullptr;
    archiveStatus_ = nullptr;
    list_ = ListPageViews::plainList(table ? QStringLiteral("clientsTable") : QStringLiteral("clientsCards"));
    // The state gives a live model or none; without one the archive's list is shown. The same test
    // further down picks the status view, so exactly one of status_ and archiveStatus_ is set.
    QueryListModel* model = state_->list();
    if (model) list_->setModel(model);
    else list_->setModel(state_->archiveList());
    if (table) {
        rows_ = new ClientRowDelegate(*state_, list_);
        // Lets the view measure one row and use its height for the rest. The cards don't set this,
        // as their height varies with their chips.
        list_->setUniformItemSizes(true);
        list_->setItemDelegate(rows_);
        connect(rows_, &ClientRowDelegate::tapped, this, [this](const Customer& c) {
            // The selection must come first: the orders sheet reads the selected customer for its
            // header as it is built.
            state_->select(c);
            openOrdersSheet();
        });
        connect(rows_, &ClientRowDelegate::buttonTapped, this, [this](const Customer& c, ClientRowDelegate::Button b) {
            using B = ClientRowDelegate::Button;
            // The last branch takes whatever isn't view, compte or edit and asks for deletion, so
            // a new button value needs its own branch before it.
            if (b == B::view) {
                state_->select(c);
                openOrdersSheet();
            }
            else if (b == B::compte) openCompte(c);
            else if (b == B::edit) editClient(c);
            else askDeleteRow(c);
        });
        connect(rows_, &ClientRowDelegate::longPressed, this, [this](const Customer& c) { openCreditOrder(c); });
    } else {
        cards_ = new ClientCardDelegate(*state_, phone ? ClientCardDelegate::Kind::mobile : ClientCardDelegate::Kind::desktop, list_);
        list_->setItemDelegate(cards_);
        connect(cards_, &ClientCardDelegate::tapped, this, [this](const Customer& c, ClientCardDelegate::Hit h) {
            using H = ClientCardDelegate::Hit;
            if (h == H::card) {
                state_->select(c);
                // On the desktop the selection signal already fills the pane beside the cards, so
                // the sheet is for the phone. pane_ is read at the time of the tap.
                if (!pane_) openOrdersSheet();
            } else if (h == H::compte) openCompte(c);
            else if (h == H::edit) editClient(c);
            else askDeleteCard(c);
        });
    }
    QWidget* states = nullptr;
    if (model) {
        ListStateTexts texts;
        texts.emptyIcon = QStringLiteral("person");
        texts.emptyTitle = T("no_client_found");
        states = status_ = new ModelStatusView(model, list_, texts, emptyState());
    } else {
        QPointer<ClientPageState> st(state_);
        // The retry holds a guarded pointer to the state, so it does nothing once the state is
        // destroyed.
        states = archiveStatus_ = new LoadedListStatusView(list_, emptyState(), [st] {
            if (st) st->retryArchive();
        });
        archiveStatus_->setObjectName(QStringLiteral("clientsArchiveStatus"));
    }
    if (table) {
        listArea_ = ListPageViews::tableCard(QStringLiteral("clientsTableScroll"), ClientRowDelegate::minimumWidth, new TableHeader,
                                             states);
    } else if (!phone) {
        auto* split = new QWidget;
        auto* h = new QHBoxLayout(split);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        // The stretches share the width 2 to 10: of 1212 pixels, 12 go to the spacing, then about
        // 200 to the cards and 1000 to the pane, unless a minimum size gets in the way.
        h->addWidget(states, 2);
        pane_ = new QWidget;
        pane_->setObjectName(QStringLiteral("clientDetailPane"));
        pane_->setAttribute(Qt::WA_StyledBackground, true);
        Theme::setLook(pane_, "paleFramed");
        // Constructing the layout with pane_ as parent installs it there; updatePane() relies on
        // finding exactly this type.
        new QVBoxLayout(pane_);
        h->addWidget(pane_, 10);
        listArea_ = split;
        // A customer may already be selected when the view changes, so the new pane is filled at
        // once and doesn't wait for a signal.
        updatePane();
    } else {
        listArea_ = states;
    }
    listHost_->addWidget(listArea_, 1);
    // A status view just made knows nothing of a load already under way or finished, so it is
    // given the current state here.
    refreshArchive();
    // The viewport gets its real size only after the layout has run, so the cards are measured on
    // the next turn of the event loop. With this as context, the call is dropped if the page is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { sizeCards(); });
}

void ClientPage::refreshArchive() {
    if (!archiveStatus_) return;
    // Loading is tested before the error, so a retry shows its progress even if the earlier error
    // text is still held.
    if (state_->archiveLoading()) archiveStatus_->showLoading();
    else if (!state_->archiveError().isEmpty()) archiveStatus_->showError(state_->archiveError());
    else archiveStatus_->showLoaded(state_->archiveList()->rowCount() == 0);
}

void ClientPage::updatePane() {
    if (!pane_) return;
    auto* l = static_cast<QVBoxLayout*>(pane_->layout());
    // takeAt() hands over the item but not its widget, so each is disposed of separately;
    // stretches have no widget. The widget is hidden first because deleteLater() would leave it
    // visible until the event loop runs.
    while (QLayoutItem* item = l->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    paneDetail_ = nullptr;
    const auto& c = state_->selectedClient();
    if (c) {
        // The view is made anew at each selection change, so nothing should keep a pointer from
        // paneDetail() across one.
        paneDetail_ = makeDetailView(false);
        l->addWidget(paneDetail_, 1);
        return;
    }
    auto* text = new QLabel(T("select_client_to_view_details"));
    text->setObjectName(QStringLiteral("paneEmpty"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    Theme::setText(text, 14, 500, Theme::Tone::slate);
    l->addStretch(1);
    l->addWidget(text);
    l->addStretch(1);
}

void ClientPage::sizeCards() {
    if (!list_) return;
    const int rowHeight = rows_ ? ClientRowDelegate::rowHeight : 150;
    // Asks for enough rows to fill the viewport, one more for a row partly in sight, and at least
    // a page. Cards count as 150 pixels: a viewport 900 high gives 900 / 150 + 1 = 7, and the page
    // size is used if larger.
    if (state_->list()) state_->list()->setWantedRows(qMax(ClientPageRules::kPageSize, list_->viewport()->height() / rowHeight + 1));
    if (!cards_) return;
    const int avail = list_->viewport()->width() - 1;
    // Before the first layout the viewport can have no width; the cards then keep the width they
    // had.
    if (avail <= 0) return;
    cards_->setCardWidth(avail);
    // The view caches item positions, so a new card width takes effect only after a fresh layout.
    list_->doItemsLayout();
}

void ClientPage::addClient() {
    // The right is tested here as well as where the buttons are made, because this method is
    // public and can be called without them.
    if (!state_->mayAdd()) return;
    ClientFormSheet::show(*state_, toasts_, this);
}

void ClientPage::editClient(const Customer& c) {
    if (!state_->mayEdit()) {
        MakeForm::errorMessage(toasts_, QStringLiteral("Vous n'avez"), QStringLiteral("Erreur"));
        return;
    }
    ClientFormSheet::show(*state_, toasts_, this, c);
}

void ClientPage::askDeleteRow(const Customer& c) { askDelete(c, true); }

void ClientPage::askDeleteCard(const Customer& c) {
    // The card's icon asks again at the press, as its confirmation does.
    if (!state_->mayDelete()) {
        MakeForm::errorMessage(toasts_, QStringLiteral("Vous n'avez"), QStringLiteral("Erreur"));
        return;
    }
    // The flag false picks the other question and title in askDelete() and is also passed on to
    // the state's deleteClient().
    askDelete(c, false);
}

void ClientPage::askDelete(const Customer& c, bool withDialog) {
    QPointer<ClientPageState> st(state_);
    // The callback has to close a dialog that exists only once confirm() has returned. The shared
    // holder is captured empty and filled by that return; its guarded pointer becomes null if the
    // dialog is destroyed earlier.
    auto holder = std::make_shared<QPointer<MessageBoxDialog>>();
    MessageBox::ConfirmOptions o;
    *holder = MessageBox::confirm(
        T(withDialog ? "confirm_delete_client_message" : "confirm_delete_client"),
        [st, c, holder, withDialog, &toasts = toasts_] {
            if (!st) return;
            // The deletion runs while the dialog is still open; the dialog is then closed whatever
            // the outcome, and the toast reports success or failure.
            const ClientPageState::Outcome out = st->deleteClient(c, withDialog);
            if (*holder) (*holder)->close();
            if (out.ok) MakeForm::successMessage(toasts, out.message, out.title);
            else MakeForm::errorMessage(toasts, out.message, out.title);
        },
        withDialog ? T("delete_client") : QStringLiteral("Confirmation"), o, this);
}

BottomSheet* ClientPage::openFilter() { return ClientPageSheets::showFilter(*state_, this); }

BottomSheet* ClientPage::openImport() {
    if (!excel_ || !state_->mayImport()) return nullptr;
    QPointer<ClientPageState> st(state_);
    return ClientImportSheet::open(this, *excel_, state_->shop(), toasts_, [st] {
        // A finished import renews the refresh key on the state, provided the page's state still
        // exists by then.
        if (st) st->renewRefreshKey();
    });
}

void ClientPage::openSmsCampaign() {
    // The state returns a text only when something is lacking; an empty result means there is
    // nothing to report here.
    if (const std::optional<QString> needed = state_->openSmsCampaign()) MakeForm::errorMessage(toasts_, *needed, T("sms_campaign"));
}

BottomSheet* ClientPage::openGuide() { return ClientPageSheets::showGuide(this, shownMobile_.value_or(false)); }

void ClientPage::openCompte(const Customer& c) {
    if (!state_->comptesOn()) return;
    runInBackground(state_->openClientCompte(c), logBackgroundFailure(QStringLiteral("customer account page")));
}

BottomSheet* ClientPage::openCreditOrder(const Customer& c) {
    if (!state_->mayRecordDebt()) return nullptr;
    return CreditOrderSheet::show(*state_, toasts_, c, this);
}

CreditRemindersSheet* ClientPage::openReminders() {
    auto* sheet = new CreditRemindersSheet(*state_, toasts_, this);
    sheet->open();
    return sheet;
}

// Makes the view for both the pane and the sheet. Each action checks its guarded pointer to the
// page before use, so a view that outlives the page does nothing.
ClientDetailView* ClientPage::makeDetailView(bool inSheet) {
    QPointer<ClientPage> self(this);
    ClientDetailView::Actions a;
    a.openCompte = [self] {
        // The customer is looked up at the click, so the account opened is that of the current
        // selection, not the one present when the view was made.
        if (self && self->state_->selectedClient()) self->openCompte(*self->state_->selectedClient());
    };
    a.print = [self](const Commande& o) {
        if (self) self->openPrintDialog(o);
    };
    a.open = [self, inSheet](const Commande& o) {
        // inSheet becomes closeFirst: an order opened from the sheet closes it, while one opened
        // from the pane has no sheet to close.
        if (self) self->openCommandeDetail(o, inSheet);
    };
    a.settle = [self](const Commande& o) {
        if (self) self->payerCredit(o);
    };
    a.partialPayment = [self] {
        if (self) self->payerCreditPartiel();
    };
    a.payAll = [self] {
        if (self) self->payerTousLesCredits();
    };
    return new ClientDetailView(*detail_, std::move(a), inSheet);
}

ClientOrdersSheet* ClientPage::openOrdersSheet() {
    // Closes the sheet still open from an earlier tap, so two never stack. The pointer is guarded
    // and turns null by itself when a sheet is destroyed.
    if (ordersSheet_) ordersSheet_->close();
    QPointer<ClientPage> self(this);
    std::function<void()> compte;
    // With accounts off the callback stays empty, which the sheet takes as a sign to leave out its
    // account button.
    if (state_->comptesOn())
        compte = [self] {
            if (self && self->state_->selectedClient()) self->openCompte(*self->state_->selectedClient());
        };
    auto* sheet = new ClientOrdersSheet(*detail_, makeDetailView(true), std::move(compte), this);
    ordersSheet_ = sheet;
    sheet->open();
    return sheet;
}

QWidget* ClientPage::openPrintDialog(const Commande& order) {
    if (!ports_.print) return nullptr;
    auto* sheet = new PrintActionSheet(T("print_invoice_title"), OrderPrintPorts::forOrder(*ports_.print, order, ports_.wait),
                                       windowReceiptFeedback(toasts_).error, this);
    sheet->setObjectName(QStringLiteral("clientOrderPrintDialog"));
    sheet->open();
    return sheet;
}

void ClientPage::openCommandeDetail(const Commande& order, bool closeFirst) {
    if (closeFirst && ordersSheet_) ordersSheet_->close();
    runInBackground(detail_->openCommande(order), logBackgroundFailure(QStringLiteral("customers.openCommande")));
}

std::shared_ptr<CreditRepayment::Presenter> ClientPage::presenter() {
    QPointer<ClientPage> self(this);
    return std::make_shared<ClientCreditPresenter>(this, toasts_, ports_.cash.get(), state_->shop().id, state_->shop().devise,
                                                   [self](bool renew) {
                                                       if (!self) return;
                                                       // With renew true the page's refresh key is renewed;
                                                       // otherwise only the detail is loaded again.
                                                       if (renew) self->state_->renewRefreshKey();
                                                       else self->detail_->reload();
                                                   });
}

namespace {
// The presenter lives as long as the payment, whatever becomes of the page.
QCoro::Task<void> settleOne(std::shared_ptr<CreditRepayment::Presenter> p, QPointer<ClientDetailState> st, Commande o) {
    // Parameters are taken by value because a coroutine keeps them in its frame; a reference could
    // dangle once it suspends. The state is tested once, before the payment starts.
    if (st) co_await st->payerCredit(std::move(o), *p);
}
QCoro::Task<void> settleSpread(std::shared_ptr<CreditRepayment::Presenter> p, QPointer<ClientDetailState> st) {
    if (st) co_await st->payerCreditPartiel(*p);
}
QCoro::Task<void> settleAll(std::shared_ptr<CreditRepayment::Presenter> p, QPointer<ClientDetailState> st) {
    if (st) co_await st->payerTousLesCredits(*p);
}
}  // namespace

void ClientPage::payerCredit(const Commande& order) {
    // A new presenter is made for each payment, so it carries the shop's id and currency as they
    // are at that moment. The order is copied into the coroutine, so the caller's may go away.
    runInBackground(settleOne(presenter(), detail_, order), logBackgroundFailure(QStringLiteral("customers.payerCredit")));
}

void ClientPage::payerCreditPartiel() {
    // No order is passed, unlike for a single credit: the detail state works out how the payment
    // is spread.
    runInBackground(settleSpread(presenter(), detail_), logBackgroundFailure(QStringLiteral("customers.payerCreditPartiel")));
}

void ClientPage::payerTousLesCredits() {
    runInBackground(settleAll(presenter(), detail_), logBackgroundFailure(QStringLiteral("customers.payerTousLesCredits")));
}
