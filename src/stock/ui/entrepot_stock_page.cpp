/*
 * Shows the stock of one warehouse as figures, a search field and a list drawn as a table or as a
 * grid. Search text and the view toggle go to the state object, whose signals come back on three
 * separate paths: a new list view, a switch between list, loading and empty panel, or new figures.
 * Narrow and wide layouts differ, so a resize can also rebuild the list. A stock-in opened from
 * here reports back, and a successful one reloads the data.
 */
#include "stock/ui/entrepot_stock_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "shell/ui/module_page_frame.h"
#include "stock/ui/entrepot_list_view.h"
#include "stock/ui/entrepot_rows_delegate.h"
#include "stock/ui/entrepot_stock_in_page.h"
#include "stock/ui/entrepot_ui_kit.h"
#include "stock/entrepot_routes.h"
#include "stock/entrepot_stock_state.h"
#include "ui/icons.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

EntrepotStockPage::EntrepotStockPage(StockSources sources, Boutique shop, Entrepot entrepot, Navigator& nav, QWidget* parent)
    : QWidget(parent), state_(new EntrepotStockState(std::move(sources), std::move(shop), std::move(entrepot), this)), nav_(nav) {
    setObjectName(QStringLiteral("WarehouseStockPage"));
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* figuresArea = new QWidget(content);
    figuresHost_ = new QVBoxLayout(figuresArea);
    figuresHost_->setContentsMargins(16, 12, 16, 0);
    body->addWidget(figuresArea);
    // The panel hands its line edit back through the last argument, which is how searchField()
    // comes to have a value.
    body->addWidget(ModulePageUi::filterPanel(nullptr, [this](const QString& t) { state_->setSearchText(t); }, T("search_product"),
                                              &search_));
    auto* listArea = new QWidget(content);
    listHost_ = new QVBoxLayout(listArea);
    listHost_->setContentsMargins(16, 12, 16, 12);
    body->addWidget(listArea, 1);

    ModulePageSetup setup;
    setup.title = state_->title();
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    // Must be set before the first rebuildList(), which uses the toggle without checking it.
    toggle_ = frame_->addBarAction(QStringLiteral("view_module"), QStringLiteral("viewToggle"), T("grid_view"), [this] {
        state_->toggleView();
    });
    if (state_->canAddStock())
        frame_->addBarAction(QStringLiteral("add_business"), QStringLiteral("addStockAction"), T("warehouse_add_stock"),
                             [this] { openAddStock(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(frame_);
    // The button is a direct child of the page and in no layout, so it floats over the frame:
    // raise() puts it on top and resizeEvent() places it. Without the right to add stock it stays
    // null.
    if (state_->canAddStock()) {
        fab_ = ModulePageUi::fab(T("warehouse_add_stock"), [this] { openAddStock(); });
        fab_->setObjectName(QStringLiteral("addStock"));
        fab_->setParent(this);
        fab_->raise();
    }
    connect(state_, &EntrepotStockState::listChanged, this, &EntrepotStockPage::rebuildList);
    connect(state_, &EntrepotStockState::emptyStateChanged, this, &EntrepotStockPage::refreshShown);
    connect(&state_->figures(), &EntrepotFigures::changed, this, &EntrepotStockPage::rebuildFigures);
    // The first drawing is done by hand, once the hosts, the toggle and the connections are in
    // place.
    rebuildFigures();
    rebuildList();
}

// Moves the floating button at every size, but rebuilds the list only when the width class
// changes. mobile_ starts as false, so a first size that counts as mobile triggers a rebuild.
void EntrepotStockPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ModulePageUi::placeFab(fab_);
    const bool mobile = isMobile(ScreenMetrics{QSizeF(e->size()), 1.0});
    if (mobile != mobile_) {
        mobile_ = mobile;
        rebuildList();
    }
}

// Drops the old tiles first, so the early return below leaves the area empty and figures_ null.
void EntrepotStockPage::rebuildFigures() {
    if (figures_) {
        figures_->hide();
        figures_->deleteLater();
        figures_ = nullptr;
    }
    // Shown once computed; hidden while they load again, and when they cannot be computed.
    if (state_->figures().status() != EntrepotFigures::Status::Ready) return;
    figures_ = EntrepotUi::figureTiles(state_->figures().texts());
    figuresHost_->addWidget(figures_);
}

// Replaces the whole view, because the table or grid form and the mobile flag are fixed in the
// delegate when it is created.
void EntrepotStockPage::rebuildList() {
    if (view_) {
        // Hidden and taken out of the layout now, since the deletion itself waits for the event
        // loop and the new view is added before that.
        view_->hide();
        listHost_->removeWidget(view_);
        view_->deleteLater();
    }
    const bool table = state_->viewMode().showTable(mobile_);
    toggle_->setVisible(!mobile_);
    // Tooltip and icon name the view that a tap leads to, not the present one: while the table
    // shows, they offer the grid.
    toggle_->setToolTip(table ? T("grid_view") : T("table_view"));
    toggle_->setIcon(Icons::icon(table ? QStringLiteral("view_module") : QStringLiteral("view_list"), Qt::white, 26));
    auto* delegate = new EntrepotRowsDelegate(EntrepotRows::Kind::Stock, table, {}, mobile_);
    QWidget* header = nullptr;
    if (table)
        header = PosTableUi::headerBar({PosTableUi::headerCell(T("product"), 4), PosTableUi::headerCell(T("quantity"), 2, Qt::AlignRight)});
    // This panel carries no emptyText property, so the first refreshShown() that has a text to
    // show replaces it.
    auto* empty = ModulePageUi::emptyState(QStringLiteral("warehouse"), T("no_data"));
    view_ = new EntrepotListView(state_->rows(), delegate, header, empty);
    listHost_->addWidget(view_);
    refreshShown();
}

// Picks one of three panels. An empty text from the state wins; without it, zero rows mean that
// loading is still under way; otherwise the list shows.
void EntrepotStockPage::refreshShown() {
    if (!view_) return;
    if (const auto text = state_->emptyText()) {
        // The panel's one line: "no_data", or the search that found nothing.
        if (view_->emptyPanel()->property("emptyText").toString() != *text) {
            QWidget* empty = ModulePageUi::emptyState(QStringLiteral("warehouse"), *text);
            // Remembers the text on the panel itself, so later calls with the same text keep the
            // panel instead of building another.
            empty->setProperty("emptyText", *text);
            view_->replaceEmpty(empty);
        }
        view_->show(EntrepotListView::Show::Empty);
    } else if (state_->rows()->rowCount() == 0) {
        view_->show(EntrepotListView::Show::Loading);
    } else {
        view_->show(EntrepotListView::Show::List);
    }
}

// The navigator creates the page from the route, so it is fetched back as the top page. If the top
// page is of another type, nothing is connected.
void EntrepotStockPage::openAddStock() {
    nav_.push(EntrepotRoutes::ajoutStock, EntrepotRoutes::args(state_->shop(), state_->entrepot()));
    if (auto* page = qobject_cast<EntrepotStockInPage*>(nav_.topPage())) {
        QPointer<EntrepotStockPage> self(this);
        connect(page, &EntrepotStockInPage::finished, this, [self](bool added) {
            // Leaving the wizard without saving passes false and costs no reload.
            if (added && self) runInBackground(self->state_->refreshAfterStockIn(), logBackgroundFailure(QStringLiteral("warehouse stock refresh")));
        });
    }
}
