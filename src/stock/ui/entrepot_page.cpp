/*
 * Shows the warehouses of one shop with a search field, a switch between table and cards, and the
 * ways into forms, sheets and other pages. EntrepotPageState holds the rows, the view mode and the
 * rights: its listChanged signal rebuilds the list view, while emptyStateChanged only chooses
 * again between rows, empty panel and spinner. The row delegate reports taps as row numbers, which
 * are turned into warehouses before anything opens. Callbacks and tasks that may outlast the page
 * hold it through a QPointer.
 */
#include "stock/ui/entrepot_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "shell/ui/module_page_frame.h"
#include "stock/ui/entrepot_list_view.h"
#include "stock/ui/entrepot_rows_delegate.h"
#include "stock/ui/entrepot_sheets.h"
#include "stock/ui/entrepot_stock_in_page.h"
#include "stock/entrepot_form_state.h"
#include "stock/entrepot_page_state.h"
#include "stock/entrepot_routes.h"
#include "ui/bottom_sheet.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

EntrepotPage::EntrepotPage(StockSources sources, ToastCenter& toasts, Boutique shop, Navigator& nav, QWidget* parent)
    : QWidget(parent), state_(new EntrepotPageState(std::move(sources), std::move(shop), this)), nav_(nav), toasts_(toasts) {
    setObjectName(QStringLiteral("EntrepotPage"));
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(ModulePageUi::filterPanel(nullptr, [this](const QString& t) { state_->setSearchText(t); }, T("search"), &search_));
    auto* listArea = new QWidget(content);
    listHost_ = new QVBoxLayout(listArea);
    listHost_->setContentsMargins(16, 12, 16, 12);
    body->addWidget(listArea, 1);

    ModulePageSetup setup;
    setup.title = T("warehouses");
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    toggle_ = frame_->addBarAction(QStringLiteral("view_module"), QStringLiteral("viewToggle"), T("grid_view"), [this] {
        state_->toggleView();
    });
    // The rights for this action and for the add button are read once, here; without them
    // transfer_ and fab_ stay null for the life of the page.
    if (state_->canTransfer())
        transfer_ = frame_->addBarAction(QStringLiteral("swap_horiz"), QStringLiteral("transferAll"), T("transfer_location"),
                                         [this] { openTransfer(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(frame_);

    if (state_->canManage()) {
        fab_ = ModulePageUi::fab(QString(), [this] { openForm(); });
        fab_->setObjectName(QStringLiteral("addWarehouse"));
        fab_->setParent(this);
        // The button is in no layout: it floats above the frame, and resizeEvent() places it.
        fab_->raise();
    }
    connect(state_, &EntrepotPageState::listChanged, this, &EntrepotPage::rebuildList);
    connect(state_, &EntrepotPageState::emptyStateChanged, this, &EntrepotPage::refreshShown);
    // Comes last, because rebuildList() uses listHost_ and toggle_ without a null check.
    rebuildList();
}

EntrepotPage::~EntrepotPage() = default;

void EntrepotPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ModulePageUi::placeFab(fab_);
    // The page's own size decides, not that of the screen, so a narrow window gets the phone
    // layout too.
    const bool mobile = isMobile(ScreenMetrics{QSizeF(e->size()), 1.0});
    // Rebuilds only when the limit is crossed; otherwise each step of a window drag would create a
    // new list view.
    if (mobile != mobile_) {
        mobile_ = mobile;
        rebuildList();
    }
}

QWidget* EntrepotPage::emptyPanel() {
    QWidget* action = nullptr;
    if (state_->canManage()) {
        auto* b = new QPushButton(T("warehouse_create"));
        b->setObjectName(QStringLiteral("emptyCreate"));
        b->setCursor(Qt::PointingHandCursor);
        Theme::setLook(b, "primary round");
        connect(b, &QPushButton::clicked, this, [this] { openForm(); });
        action = b;
    }
    return ModulePageUi::emptyState(QStringLiteral("warehouse"), T("warehouse_no_data"), action, T("warehouse_create"));
}

void EntrepotPage::rebuildList() {
    if (view_) {
        // Hidden and taken out of the layout now but deleted later, as the rebuild may start
        // inside one of the old view's own events. Its delegate goes with it, and so do the
        // connections made below.
        view_->hide();
        listHost_->removeWidget(view_);
        view_->deleteLater();
    }
    const bool table = state_->viewMode().showTable(mobile_);
    toggle_->setVisible(!mobile_);
    // Icon and tooltip show the view a click leads to, not the current one: in table mode they
    // offer the grid.
    toggle_->setToolTip(table ? T("grid_view") : T("table_view"));
    toggle_->setIcon(Icons::icon(table ? QStringLiteral("view_module") : QStringLiteral("view_list"), Qt::white, 26));

    using A = EntrepotRows::Action;
    // This order is the order of the buttons from left to right. With both rights it is AddStock,
    // Transfer, Edit, Delete; with the transfer right alone, just Transfer.
    QList<A> actions;
    if (state_->canManage()) actions << A::AddStock;
    if (state_->canTransfer()) actions << A::Transfer;
    if (state_->canManage()) actions << A::Edit << A::Delete;
    auto* delegate = new EntrepotRowsDelegate(EntrepotRows::Kind::Warehouse, table, actions, mobile_);
    QWidget* header = nullptr;
    // The weights 3, 3, 2, 3 must match those of EntrepotRows::cells(), or the titles no longer
    // stand over their columns.
    if (table)
        header = PosTableUi::headerBar({PosTableUi::headerCell(T("warehouse_name"), 3), PosTableUi::headerCell(T("warehouse_address"), 3),
                                        PosTableUi::headerCell(T("warehouse_linked_shops"), 2),
                                        PosTableUi::headerCell(T("actions"), 3, Qt::AlignRight)});
    // The model belongs to the state and is reused by each new view; the empty panel is built
    // anew, since the old one is deleted with its view.
    view_ = new EntrepotListView(state_->rows(), delegate, header, emptyPanel());
    connect(delegate, &EntrepotRowsDelegate::rowTapped, this, [this](int row) {
        if (const auto e = state_->entrepotAt(row)) openDetail(*e);
    });
    connect(delegate, &EntrepotRowsDelegate::actionTapped, this, [this](int row, EntrepotRows::Action a) { onAction(row, int(a)); });
    listHost_->addWidget(view_);
    refreshShown();
}

void EntrepotPage::refreshShown() {
    if (!view_) return;
    // Asked before isLoaded(), so the empty panel wins over the spinner when both would apply.
    if (state_->showsEmptyState()) view_->show(EntrepotListView::Show::Empty);
    else if (!state_->documents()->isLoaded()) view_->show(EntrepotListView::Show::Loading);
    else view_->show(EntrepotListView::Show::List);
}

void EntrepotPage::onAction(int row, int action) {
    const auto e = state_->entrepotAt(row);
    if (!e) return;
    // After the tap's own event: the row may be rebuilt by what the action does.
    QPointer<EntrepotPage> self(this);
    // A copy, because the row number may point to another warehouse, or to none, by the time the
    // timer fires.
    const Entrepot target = *e;
    QTimer::singleShot(0, this, [self, target, action] {
        if (!self) return;
        switch (EntrepotRows::Action(action)) {
        case EntrepotRows::Action::AddStock: self->openAddStock(target); break;
        case EntrepotRows::Action::Transfer: self->openTransfer(target); break;
        case EntrepotRows::Action::Edit: self->openForm(target); break;
        case EntrepotRows::Action::Delete: self->confirmDelete(target); break;
        }
    });
}

void EntrepotPage::openDetail(const Entrepot& e) {
    QPointer<EntrepotPage> self(this);
    EntrepotDetailState::Handlers h;
    // Each handler keeps its own copy of the warehouse and does nothing once the page is gone,
    // since the sheet calls them after this method has returned.
    h.stock = [self, e] { if (self) self->openStock(e); };
    h.addStock = [self, e] { if (self) self->openAddStock(e); };
    h.transfer = [self, e] { if (self) self->openTransfer(e); };
    h.edit = [self, e] { if (self) self->openForm(e); };
    h.remove = [self, e] { if (self) self->confirmDelete(e); };
    sheet_ = EntrepotSheets::openDetail(window(), state_->sources(), state_->shop(), e, std::move(h));
}

void EntrepotPage::openForm(std::optional<Entrepot> e) {
    if (!state_->canManage()) return;
    QPointer<EntrepotPage> self(this);
    // The lambda captures nothing and takes all it needs as parameters: the coroutine keeps its
    // parameters across a suspension, while captures would vanish with the temporary closure. The
    // toasts come by reference and must outlive the task.
    auto open = [](QPointer<EntrepotPage> page, ToastCenter& toasts, std::optional<Entrepot> editing) -> QCoro::Task<void> {
        std::vector<Boutique> shops;
        try {
            auto load = EntrepotFormState::loadBoutiques(page->state_->sources().db, page->state_->sources().store);
            shops = co_await load;
        } catch (const std::exception& error) {
            MakeForm::errorMessage(toasts, warehouseFailureText(error), T("error"));
            co_return;
        }
        // The page may have been closed while the shops were loading.
        if (!page) co_return;
        page->sheet_ = EntrepotSheets::openForm(page->window(), page->state_->sources(), toasts, page->state_->shop(), std::move(shops), editing, [page] {
            if (page) page->state_->restart();
        });
    };
    runInBackground(open(self, toasts_, std::move(e)), logBackgroundFailure(QStringLiteral("warehouse form")));
}

// The bar action passes no warehouse, the row and sheet actions pass theirs.
void EntrepotPage::openTransfer(std::optional<Entrepot> e) { nav_.push(EntrepotRoutes::transfert, EntrepotRoutes::args(state_->shop(), e)); }

void EntrepotPage::openAddStock(const Entrepot& e) {
    if (!state_->canManage()) return;
    nav_.push(EntrepotRoutes::ajoutStock, EntrepotRoutes::args(state_->shop(), e));
    // The route builds the page, so it is fetched from the top of the navigator after the push. If
    // another type is on top the cast gives null and no refresh is connected.
    if (auto* page = qobject_cast<EntrepotStockInPage*>(nav_.topPage())) {
        QPointer<EntrepotPage> self(this);
        connect(page, &EntrepotStockInPage::finished, this, [self](bool added) {
            if (added && self) self->state_->restart();
        });
    }
}

void EntrepotPage::openStock(const Entrepot& e) {
    if (!state_->canViewStock()) return;
    nav_.push(EntrepotRoutes::stock, EntrepotRoutes::args(state_->shop(), e));
}

void EntrepotPage::confirmDelete(const Entrepot& e) {
    MessageBox::ConfirmOptions o;
    o.onConfirmText = T("confirm");
    o.onCancelText = T("cancel");
    QPointer<EntrepotPage> self(this);
    MessageBox::confirm(
        T("warehouse_delete_confirm"),
        [self, &toasts = toasts_, e] {
            // Done before the page check, so the dialog closes even when the page no longer
            // exists.
            ModalOverlay::closeTop();
            if (!self) return;
            auto run = [](QPointer<EntrepotPage> page, ToastCenter& toasts, Entrepot target) -> QCoro::Task<void> {
                if (!page) co_return;
                // Deleting goes through deactivate(). After the await only the toasts and the
                // outcome are used, not the page, which may be gone by then.
                auto removal = page->state_->deactivate(target);
                const EntrepotOutcome out = co_await removal;
                if (!out.ok) MakeForm::errorMessage(toasts, out.message, T("error"));
            };
            runInBackground(run(self, toasts, e), logBackgroundFailure(QStringLiteral("warehouse deactivation")));
        },
        T("confirm"), o, window());
}
