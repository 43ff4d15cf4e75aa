/*
 * Shows the products of one category as a grid of cards, a list or a table, with a spinner or an
 * empty message in their place when there are none to show. The feed supplies the rows, the model
 * holds a copy for the view, and the delegate paints them with cart values asked from the
 * controller at each paint. Every feed change runs through onFeedChanged(): rows first, then the
 * page, then the layout. The layout in turn tells the feed how many rows fill the view.
 */
#include "selling/ui/category_produits_panel.h"

#include "foundation/app_translations.h"
#include "selling/catalogue_area_rules.h"
#include "selling/category_produits_feed.h"
#include "selling/selling_controller.h"
#include "selling/ui/produit_paint.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// Keeps its own copy of the rows, which the delegate and the click handler read directly. data()
// therefore gives only the name, for display and accessibility.
class CategoryProduitsPanel::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // The list is flat: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows.size()) return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return rows[index.row()].nom;
        return {};
    }
    void assign(const QList<Produit>& produits) {
        // Same ids in the same order: only the painted values changed.
        bool same = produits.size() == rows.size();
        for (int i = 0; same && i < rows.size(); ++i) same = rows[i].id == produits[i].id;
        rows = produits;
        if (same) {
            // Which values changed is not worked out, so the whole range is reported. Two empty
            // lists also count as the same, and then there is no index to report.
            if (!rows.isEmpty()) emit dataChanged(index(0), index(int(rows.size()) - 1));
            return;
        }
        beginResetModel();
        endResetModel();
    }
    QList<Produit> rows;
};

// Paints straight from the model's rows and chooses the form through the panel's shown(), so
// painting and item sizes follow the same choice.
class CategoryProduitsPanel::Delegate : public QStyledItemDelegate {
public:
    Delegate(CategoryProduitsPanel* panel) : QStyledItemDelegate(panel), panel_(panel) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Produit& produit = panel_->model_->rows[index.row()];
        ProduitPaint::Look look;
        look.devise = panel_->controller_.boutique().devise;
        // Quantity and price are asked at each paint and not stored in the row. That is why a cart
        // change needs only a repaint of the viewport.
        look.cartQuantity = panel_->controller_.cartQuantityFor(produit);
        // The price depends on the quantity, so the quantity has to be known first.
        look.unitPrice = panel_->controller_.calculerPrixReel(produit, look.cartQuantity);
        look.wide = panel_->window()->width() >= 1024;
        look.hovered = option.state & QStyle::State_MouseOver;
        // A picture may arrive after the view is gone; the guarded pointer turns the callback into
        // nothing then.
        QPointer<QWidget> viewport = panel_->view_->viewport();
        look.onPictureReady = [viewport] {
            if (viewport) viewport->update();
        };
        look.images = &panel_->controller_.context().images;
        switch (panel_->shown()) {
        case Shown::Table: ProduitPaint::tableRow(*p, option.rect, index.row(), produit, look); break;
        case Shown::List: ProduitPaint::listEntry(*p, option.rect, produit, look); break;
        default: {
            const int gap = CatalogueArea::gridFor(panel_->view_->viewport()->width()).gap;
            // The cell includes the gap on its right and bottom. With a gap of 12, a cell of 200
            // by 260 leaves a card of 188 by 248.
            ProduitPaint::card(*p, QRectF(option.rect).adjusted(0, 0, -gap, -gap), produit, look);
        }
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        switch (panel_->shown()) {
        case Shown::Table: return {panel_->view_->viewport()->width(), ProduitPaint::kTableRowHeight};
        case Shown::List: return {panel_->view_->viewport()->width(), ProduitPaint::kListEntryHeight};
        // The grid size is set by relayout(). In a table or list it is never set, so while those
        // are still loading this gives an invalid size, which askRowsThatFillView() turns away.
        default: return panel_->view_->gridSize();
        }
    }

private:
    CategoryProduitsPanel* panel_;
};

CategoryProduitsPanel::CategoryProduitsPanel(const Categorie& category, ProduitViewMode mode, bool mobile,
                                             SellingController& controller, std::function<void(const Produit&)> onTap,
                                             QWidget* parent)
    : QWidget(parent), mode_(mode), mobile_(mobile), controller_(controller), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("categoryProductsPanel"));
    // Bound to one category for the panel's whole life; showing another takes a new panel.
    feed_ = new CategoryProduitsFeed(controller.context().db, category.id, this);
    model_ = new Model(this);
    delegate_ = new Delegate(this);
    stack_ = new QStackedLayout(this);

    spinnerPage_ = new QWidget;
    auto* sl = new QVBoxLayout(spinnerPage_);
    sl->addWidget(new Spinner(28, 3, Theme::brand), 0, Qt::AlignCenter);
    emptyPage_ = new QLabel(T("no_product_available"));
    emptyPage_->setAlignment(Qt::AlignCenter);
    Theme::setText(emptyPage_, Theme::tokens().type.large, 400, Theme::Tone::slate);

    view_ = new QListView;
    view_->setObjectName(QStringLiteral("productsView"));
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    view_->setMouseTracking(true);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setUniformItemSizes(true);
    view_->viewport()->installEventFilter(this);
    view_->setAutoFillBackground(false);
    view_->viewport()->setAutoFillBackground(false);
    Theme::setLook(view_, "clear");
    // Before the first rows shown() can only say Loading, yet the view must be set up now, as its
    // mode and the table header are chosen only here. The form is worked out from the mode and
    // mobile_ by the same rule as in shown(): table mode on mobile, for example, gives the grid.
    const Shown kind = shown() == Shown::Loading ? (mobile_ && mode_ == ProduitViewMode::list ? Shown::List
                                                   : mode_ == ProduitViewMode::table && !mobile_ ? Shown::Table
                                                                                                 : Shown::Grid)
                                                 : shown();
    if (kind == Shown::Grid) {
        view_->setViewMode(QListView::IconMode);
        view_->setFlow(QListView::LeftToRight);
        view_->setWrapping(true);
        view_->setResizeMode(QListView::Adjust);
        // Icon mode lets items be dragged about unless movement is static.
        view_->setMovement(QListView::Static);
        // The gap is already part of each cell, so spacing here would count it twice.
        view_->setSpacing(0);
    }
    connect(view_, &QListView::clicked, this, [this](const QModelIndex& index) {
        // onTap_ may be empty, and the row is checked against the rows held now.
        if (index.isValid() && index.row() < model_->rows.size() && onTap_) onTap_(model_->rows[index.row()]);
    });
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { feed_->scrolled(value, view_->verticalScrollBar()->maximum()); });

    if (kind == Shown::Table) {
        // The header sits above the view and outside its scrolling, so it stays in place while the
        // rows move. viewPage_ is what the stack shows, view_ the list inside it.
        auto* inner = new QWidget;
        auto* il = new QVBoxLayout(inner);
        il->setContentsMargins(0, 0, 0, 0);
        il->setSpacing(0);
        il->addWidget(PosTableUi::headerBar({PosTableUi::headerCell(T("product"), 4),
                                             PosTableUi::headerCell(T("price"), 2, Qt::AlignRight),
                                             PosTableUi::headerCell(T("stock"), 1, Qt::AlignHCenter),
                                             PosTableUi::headerCell(T("quantity"), 1, Qt::AlignHCenter)}));
        il->addWidget(view_, 1);
        viewPage_ = PosTableUi::cardDecoration(inner);
    } else {
        viewPage_ = view_;
    }
    stack_->addWidget(spinnerPage_);
    stack_->addWidget(emptyPage_);
    stack_->addWidget(viewPage_);

    connect(feed_, &CategoryProduitsFeed::changed, this, &CategoryProduitsPanel::onFeedChanged);
    connect(&controller_, &SellingController::changed, this, [this] { view_->viewport()->update(); });
    // Called once by hand for the state the feed already has; it needs the model, the view and all
    // three pages to exist.
    onFeedChanged();
}

CategoryProduitsPanel::~CategoryProduitsPanel() = default;

// The state of the data is tested before the form. Empty comes only from the feed's status, so no
// rows under any other status count as loading. A mode that does not fit the device, such as list
// when not mobile, falls through to the grid.
CategoryProduitsPanel::Shown CategoryProduitsPanel::shown() const {
    // Nothing shown yet while further pages may hold a product, or after a failed read.
    if (feed_->status() == QueryListModel::Status::empty) return Shown::Empty;
    if (feed_->shown().isEmpty()) return Shown::Loading;
    if (mobile_ && mode_ == ProduitViewMode::list) return Shown::List;
    if (!mobile_ && mode_ == ProduitViewMode::table) return Shown::Table;
    return Shown::Grid;
}

// The row must be from 0 to rowCount() - 1; there is no fallback for others.
const Produit& CategoryProduitsPanel::produitAt(int row) const { return model_->rows.at(row); }
int CategoryProduitsPanel::rowCount() const { return int(model_->rows.size()); }

void CategoryProduitsPanel::onFeedChanged() {
    // The rows go in before the page is switched and the layout is measured, since both depend on
    // what is now shown.
    model_->assign(feed_->shown());
    switch (shown()) {
    case Shown::Loading: stack_->setCurrentWidget(spinnerPage_); break;
    case Shown::Empty: stack_->setCurrentWidget(emptyPage_); break;
    default: stack_->setCurrentWidget(viewPage_);
    }
    relayout();
}

bool CategoryProduitsPanel::eventFilter(QObject* watched, QEvent* event) {
    // The grid follows the width the view really has, once its scroll bar took its share.
    if (watched == view_->viewport() && event->type() == QEvent::Resize) relayout();
    return QWidget::eventFilter(watched, event);
}

void CategoryProduitsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// The rows that fill the view and one more line: fewer shown reads the next pages.
void CategoryProduitsPanel::askRowsThatFillView() {
    const QSize cell = delegate_->sizeHint(QStyleOptionViewItem(), QModelIndex());
    const QSize viewport = view_->viewport()->size();
    // Without a real cell or viewport height there is nothing to divide by, and the feed is not
    // asked.
    if (cell.height() <= 0 || viewport.height() <= 0) return;
    const int columns = view_->viewMode() == QListView::IconMode && cell.width() > 0 ? qMax(1, viewport.width() / cell.width()) : 1;
    // A viewport of 800 by 600 with cells of 200 by 260 has 4 columns and 2 whole lines; one more
    // line gives 4 * 3 = 12 rows.
    feed_->setRowsThatFillView(columns * (viewport.height() / cell.height() + 1));
}

void CategoryProduitsPanel::relayout() {
    if (view_->viewMode() != QListView::IconMode) {
        // Table and list rows are as wide as the viewport, so they are measured again each time.
        view_->doItemsLayout();
        askRowsThatFillView();
        return;
    }
    // The grid follows the panel's own width, not the window's.
    const int width = qMax(1, view_->viewport()->width());
    const CatalogueArea::GridLayout grid = CatalogueArea::gridFor(width);
    const int columns = qMax(1, grid.columns);
    // Each cell carries one gap on its right.
    // The list lays a wrapping grid out within its width less a scroll bar's, shown or not.
    const int usable = view_->maximumViewportSize().width() -
                       view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_->verticalScrollBar()) - 2;
    // With a usable width of 982 and 4 columns the cell is 245 wide, and 4 * 245 = 980 still fits.
    // Rounding down matters: a cell one pixel too wide would push the last column onto the next
    // line.
    const int cell = qMax(1, usable) / columns;
    const int cardWidth = cell - grid.gap;
    // The ratio is width over height and applies to the card alone, so the gap is taken off before
    // and added back after. A card 233 wide at a ratio of 0.8 is 291 high, and a gap of 12 makes
    // the cell 303.
    const int height = int(cardWidth / CatalogueArea::cardAspectRatio(width)) + grid.gap;
    // A new grid can resize the viewport, which calls relayout() again through the event filter;
    // an unchanged size ends that round here.
    if (view_->gridSize() != QSize(cell, height)) {
        view_->setGridSize(QSize(cell, height));
        view_->doItemsLayout();
    }
    askRowsThatFillView();
}
