/*
 * Shows the shops as cards or as a table, with the selected shop's settings beside the cards when
 * the window is wide. BoutiquePageState decides what is shown; this page listens to its signals
 * and those of its list model, and either rebuilds the whole body or refreshes just the pane and
 * the marks. rebuild() runs when the view flips or the window crosses the mobile limit,
 * refreshPane() when the selection or a shop changes. Taps and icon hits come from the rows
 * delegate with a row number, which is turned into a shop at once. The wizard, the deletion dialog
 * and the help open as overlays.
 */
#include "shop_admin/ui/boutique_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "shell/ui/module_page_frame.h"
#include "shop_admin/boutique_page_state.h"
#include "shop_admin/ui/boutique_delete_view.h"
#include "shop_admin/ui/boutique_rows_delegate.h"
#include "shop_admin/ui/boutique_wizard_view.h"
#include "shop_admin/ui/config_boutique_page.h"
#include "ui/bottom_sheet.h"
#include "ui/form_dialog.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A card's height follows the list's width (its name and chips wrap), but a list lays its rows
// out again only when its height changes: a pane beside it that takes its width after the
// first layout would leave each card over the next one's top.
class RelayoutOnWidth : public QObject {
public:
    // Parented to the list, so it needs no other owner. It watches the viewport, whose width is
    // the one the delegate measures cards with.
    explicit RelayoutOnWidth(QListView* list) : QObject(list), list_(list) { list->viewport()->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            const auto* r = static_cast<QResizeEvent*>(e);
            // Going from 400x600 to 320x600 lays the rows out again; going to 400x500 does not,
            // since no text wraps differently.
            if (r->size().width() != r->oldSize().width()) list_->doItemsLayout();
        }
        // The event is observed, not consumed: the viewport must still handle its own resize.
        return false;
    }

private:
    QListView* list_;
};

// The list's own height follows the window; its rows scroll inside it.
QListView* makeList(QAbstractItemModel* model, BoutiqueRowsDelegate* delegate) {
    auto* list = new QListView;
    list->setObjectName(QStringLiteral("boutiqueRows"));
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->viewport()->setAutoFillBackground(false);
    list->setResizeMode(QListView::Adjust);
    new RelayoutOnWidth(list);
    Theme::setLook(list, "clear");
    // A view does not own its delegate, so the list is made its parent; dropping the list in
    // rebuild() then frees both.
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    // The model may be null, which leaves an empty list. The view does not own it either, so the
    // same model serves the next list after a rebuild.
    if (model) list->setModel(model);
    return list;
}
}  // namespace

// The state is built from sources_, not from the parameter, which has already been moved from.
// This relies on sources_ being declared before state_ in the class. The bars, the heading and the
// body layout must all exist before the rebuild() at the end, which uses them.
BoutiquePage::BoutiquePage(BoutiquePageSources sources, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)), nav_(nav),
      state_(new BoutiquePageState(sources_.session, sources_.store, sources_.settings, sources_.admin, this)) {
    setObjectName(QStringLiteral("BoutiquePage"));
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    auto* heading = new QLabel(T("shop_list"), content_);
    heading->setObjectName(QStringLiteral("shopListHeading"));
    Theme::setText(heading, Theme::tokens().type.large, 700, Theme::Tone::ink);
    heading_ = heading;
    column->addWidget(heading_);
    body_ = new QHBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(16);
    column->addLayout(body_, 1);

    ModulePageSetup setup;
    setup.title = T("shop_management");
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    frame_->setProperty("route", ModuleRoutes::boutiques);
    // The icon and tooltip given here are placeholders; rebuild() sets both for the current view.
    toggle_ = frame_->addBarAction(QStringLiteral("view_module"), QStringLiteral("viewToggle"), T("grid_view"),
                                   [this] { state_->toggleView(); });
    frame_->addBarAction(QStringLiteral("help_outline"), QStringLiteral("helpButton"), T("shop_management_guide"),
                         [this] { showHelp(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Keeps the layout from imposing its contents' minimum size on the page, which has to follow a
    // narrow window.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(frame_);

    // The right to add is read once, at construction. Without it fab_ stays null, so addButton()
    // can answer null. The button belongs to no layout: it is raised above the frame and placed by
    // resizeEvent().
    if (state_->canAdd()) {
        fab_ = ModulePageUi::fab(QString(), [this] { openWizard(); });
        fab_->setObjectName(QStringLiteral("addBoutique"));
        fab_->setToolTip(T("create_shop"));
        fab_->setParent(this);
        fab_->raise();
    }
    connect(state_, &BoutiquePageState::changed, this, [this] {
        // The view flipped: another list; else the marks moved and the pane follows the selection.
        if (state_->showTable(mobile_) != table_) return rebuild();
        if (list_) list_->viewport()->update();
        refreshPane();
    });
    connect(state_, &BoutiquePageState::shopChanged, this, [this] {
        // refreshPane() compares keys, and an edited shop keeps its id. Forgetting the key forces
        // the hub to be built again with the new data.
        paneShop_.reset();
        refreshPane();
        if (list_) list_->viewport()->update();
    });
    // The state may have no list model; the page then shows what the state alone tells it.
    if (QueryListModel* shops = state_->shops()) {
        connect(shops, &QueryListModel::statusChanged, this, [this] {
            refreshShown();
            refreshPane();
        });
        connect(shops, &QueryListModel::snapshotApplied, this, [this] { refreshPane(); });
    }
    // Must be known before the first rebuild(), which chooses between table, cards and pane by it.
    mobile_ = isMobile(ScreenMetrics{QSizeF(size()), 1.0});
    rebuild();
}

BoutiquePage::~BoutiquePage() = default;

// Rebuilds when the mobile limit is crossed and not at every resize, so that dragging the window's
// edge keeps the list's scroll position and the open hub.
void BoutiquePage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ModulePageUi::placeFab(fab_);
    const bool mobile = isMobile(ScreenMetrics{QSizeF(e->size()), 1.0});
    if (mobile != mobile_) {
        mobile_ = mobile;
        rebuild();
    }
}

// Builds the list and its empty state in one column and stores both in members, so that
// refreshShown() can swap them. Cards return that column as it is; the table wraps it under a
// header, in a sideways scroll area.
QWidget* BoutiquePage::listArea(bool table) {
    BoutiqueRowsDelegate::Marks marks;
    // The delegate keeps these callbacks and can outlast the state while the page is torn down;
    // they then answer false.
    QPointer<BoutiquePageState> state(state_);
    marks.favorite = [state](const QString& id) { return state && state->isFavorite(id); };
    marks.selected = [state](const QString& id) { return state && state->isSelected(id); };
    delegate_ = new BoutiqueRowsDelegate(table, state_->canEdit(), state_->canDelete(), marks, sources_.pictures);
    list_ = makeList(state_->shops(), delegate_);
    connect(delegate_, &BoutiqueRowsDelegate::rowTapped, this, &BoutiquePage::tap);
    // The hit travels as an int and is cast back in onHit(), so the page's header can do with a
    // forward declaration of the delegate.
    connect(delegate_, &BoutiqueRowsDelegate::hitTapped, this, [this](int row, BoutiqueRows::Hit hit) { onHit(row, int(hit)); });

    empty_ = ModulePageUi::emptyState(QStringLiteral("storefront"), T("no_shop_found"), nullptr, T("click_plus_to_create_shop"));
    empty_->setObjectName(QStringLiteral("boutiqueEmpty"));
    auto* stack = new QWidget;
    auto* sl = new QVBoxLayout(stack);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(list_, 1);
    sl->addWidget(empty_, 1);
    if (!table) return stack;

    // A table narrower than its columns scrolls sideways instead of squeezing them.
    QList<QWidget*> cells;
    const QList<int> shares = BoutiqueRows::columnShares();
    // One label for each share of columnShares(), in the same order. The loop counts the shares,
    // so a new column needs its label here too, or the array is read past its end.
    const char* labels[] = {"name", "phone", "address", "type", "favorite", "actions"};
    for (int i = 0; i < shares.size(); ++i)
        cells << PosTableUi::headerCell(T(labels[i]), shares[i], i >= 3 ? Qt::AlignCenter : Qt::AlignLeft);
    QWidget* header = PosTableUi::headerBar(cells);
    // The same 8 pixels that BoutiqueRows::columns() takes off both sides of a row, so the
    // headings stand over their cells.
    header->layout()->setContentsMargins(8, 0, 8, 0);
    auto* inner = new QWidget;
    inner->setMinimumWidth(BoutiqueRows::kTableMinWidth);
    auto* il = new QVBoxLayout(inner);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(0);
    il->addWidget(header);
    il->addWidget(stack, 1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("boutiqueTableScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The list scrolls its own rows vertically, which leaves the header in place above them.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(inner);
    Theme::setLook(scroll, "clear");
    return PosTableUi::cardDecoration(scroll);
}

// Replaces the whole body, then fills it: the members are cleared first, the list and perhaps the
// pane are created, and the two refresh calls at the end set what they show.
void BoutiquePage::rebuild() {
    const bool table = state_->showTable(mobile_);
    // Remembers which view was built, for the changed handler to compare with the one the state
    // wants.
    table_ = table;
    while (QLayoutItem* item = body_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, since a rebuild may start from an event of one of
            // these very widgets. Hiding at once keeps the old widget from showing beside the new
            // one until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    pane_ = nullptr;
    // The new pane starts empty, so it must be filled even if the selected shop is the same as
    // before.
    paneShop_.reset();
    list_ = nullptr;
    delegate_ = nullptr;
    toggle_->setVisible(!mobile_);
    // Tooltip and icon announce the view a press leads to, not the current one: in the table they
    // show the grid.
    toggle_->setToolTip(table ? T("grid_view") : T("table_view"));
    toggle_->setIcon(Icons::icon(table ? QStringLiteral("view_module") : QStringLiteral("view_list"), Qt::white, 26));
    frame_->setTitleLook(mobile_ ? "appBarTitleSmall" : "appBarTitle");
    heading_->setVisible(!mobile_);

    body_->addWidget(listArea(table), 2);
    // Without a pane, on mobile or in the table, pane_ stays null and refreshPane() returns at
    // once. The stretches of 2 and 5 give about 400 and 1000 pixels out of 1400.
    if (!table && !mobile_) {
        pane_ = new QWidget;
        pane_->setObjectName(QStringLiteral("boutiquePane"));
        auto* pl = new QVBoxLayout(pane_);
        pl->setContentsMargins(0, 0, 0, 0);
        body_->addWidget(pane_, 5);
    }
    refreshShown();
    refreshPane();
}

void BoutiquePage::refreshShown() {
    if (!list_ || !empty_) return;
    const bool empty = state_->showsEmptyState();
    list_->setVisible(!empty);
    empty_->setVisible(empty);
}

// Fills the pane according to a key: the shop's id, or a marker starting with "#" for the hint and
// the blank. The hub kind must come with a selected shop, which is dereferenced without a test.
void BoutiquePage::refreshPane() {
    if (!pane_) return;
    const BoutiquePageState::Pane kind = state_->rightPane();
    const QString key = kind == BoutiquePageState::Pane::hub ? state_->selected()->id
                        : kind == BoutiquePageState::Pane::hint ? QStringLiteral("#hint")
                                                                : QStringLiteral("#blank");
    // The same key keeps the widgets in place; a model signal would otherwise rebuild the hub
    // under the person using it.
    if (paneShop_ == key) return;
    paneShop_ = key;
    auto* layout = static_cast<QVBoxLayout*>(pane_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (kind == BoutiquePageState::Pane::hub) {
        const std::optional<Utilisateur> user = sources_.session.user();
        if (!user) return;
        ConfigBoutiquePage* hub = createConfigBoutiquePage(sources_.hub, *state_->selected(), *user, sources_.session.roles(), nav_, true);
        hub->setObjectName(QStringLiteral("embeddedHub"));
        layout->addWidget(hub, 1);
    } else if (kind == BoutiquePageState::Pane::hint) {
        auto* hint = new QLabel(T("select_shop_to_show_settings"));
        hint->setObjectName(QStringLiteral("selectShopHint"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        Theme::setText(hint, Theme::tokens().type.control, 500, Theme::Tone::muted);
        layout->addWidget(hint, 1);
    } else {
        layout->addStretch(1);
    }
}

// A row without a shop is ignored. The shop is selected in both cases; where no pane stands beside
// the list, its settings open as a page of their own.
void BoutiquePage::tap(int row) {
    const auto shop = state_->shopAt(row);
    if (!shop) return;
    state_->select(*shop);
    if (mobile_ || state_->showTable(mobile_)) nav_.push(ModuleRoutes::configBoutique, ModuleArgs::forShop(*shop));
}

void BoutiquePage::onHit(int row, int hit) {
    const auto shop = state_->shopAt(row);
    if (!shop) return;
    // After the tap's own event: what the action opens may rebuild the list.
    QPointer<BoutiquePage> self(this);
    // A copy of the shop, not the row number: the list may have changed by the time the timer
    // fires, and the row could then name another shop.
    const Boutique target = *shop;
    QTimer::singleShot(0, this, [self, target, hit] {
        if (!self) return;
        switch (BoutiqueRows::Hit(hit)) {
        case BoutiqueRows::Hit::Favorite:
            self->state_->toggleFavorite(target);
            break;
        case BoutiqueRows::Hit::Edit:
            // The rights are asked again when the action runs, as the delegate received them once,
            // when the list was built.
            if (!self->state_->canEdit()) return MakeForm::errorMessage(self->toasts(), BoutiquePageState::notPermitted, QStringLiteral("Erreur"));
            self->openWizard(target);
            break;
        case BoutiqueRows::Hit::Delete:
            if (!self->state_->canDelete()) return MakeForm::errorMessage(self->toasts(), BoutiquePageState::notPermitted, QStringLiteral("Erreur"));
            self->confirmDelete(target);
            break;
        }
    });
}

// Without a shop the wizard creates one; with a shop it edits it.
void BoutiquePage::openWizard(std::optional<Boutique> edited) {
    if (!state_->canAdd()) return;
    BoutiqueWizardSheet::Inputs in{state_->admin(), toasts(), std::move(edited), sources_.picker, sources_.pictures};
    overlay_ = BoutiqueWizardSheet::open(std::move(in), this);
}

void BoutiquePage::confirmDelete(const Boutique& shop) {
    // The state can refuse a deletion with a reason, which is shown instead of the dialog.
    if (const auto refusal = state_->deleteRefusal()) return MakeForm::errorMessage(toasts(), *refusal, T("error"));
    QPointer<BoutiquePage> self(this);
    Navigator* nav = &nav_;
    // The navigator and the toasts are held directly, so they must outlive the dialog; the page is
    // held weakly. The success message therefore appears even if the page is gone.
    overlay_ = BoutiqueDeleteDialog::open(state_->admin(), shop, this, [self, nav, &toasts = toasts()] {
        MakeForm::successMessage(toasts, T("delete_button"), T("confirm_deletion"));
        // Back to the screen that opened the shops page.
        if (self) nav->back();
    });
}

void BoutiquePage::showHelp() {
    auto* sheet = new BottomSheet(this, 0.9);
    sheet->setObjectName(QStringLiteral("boutiqueHelp"));
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(20, 16, 20, 20);
    l->setSpacing(12);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(T("shop_management_guide"));
    title->setWordWrap(true);
    Theme::setText(title, Theme::tokens().type.large, 700, Theme::Tone::ink);
    head->addWidget(title, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("helpClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 22));
    close->setCursor(Qt::PointingHandCursor);
    Theme::setLook(close, "bareIcon");
    QPointer<BottomSheet> guard(sheet);
    connect(close, &QToolButton::clicked, sheet, [guard] {
        if (guard) guard->close();
    });
    head->addWidget(close, 0, Qt::AlignTop);
    l->addLayout(head);
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(8);
    for (const char* topic : {"shop_management", "shop_settings", "sms_settings", "advanced_options"}) {
        // The topic "sms_settings" reads the texts "help_sms_settings_title" and
        // "help_sms_settings_text"; a new topic needs both keys.
        const QString base = QStringLiteral("help_") + QString::fromLatin1(topic);
        auto* t = new QLabel(AppTranslations::tr(base + QStringLiteral("_title")));
        t->setWordWrap(true);
        Theme::setText(t, Theme::tokens().type.control, 700, Theme::Tone::brand);
        auto* x = new QLabel(AppTranslations::tr(base + QStringLiteral("_text")));
        x->setWordWrap(true);
        Theme::setText(x, Theme::tokens().type.body, 400, Theme::Tone::slateDark);
        bl->addWidget(t);
        bl->addWidget(x);
        bl->addSpacing(6);
    }
    // Takes the spare height, so short texts stay together at the top.
    bl->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    Theme::setLook(scroll, "clear");
    l->addWidget(scroll, 1);
    overlay_ = sheet;
    sheet->open();
}
