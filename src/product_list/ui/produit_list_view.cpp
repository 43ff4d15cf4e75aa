/*
 * Shows the product model in a QListView as a grid, a table or a phone list, according to the page
 * state's view when the widget is built. The delegate paints each item through ProduitListPaint
 * and turns mouse releases into tapped signals, which the widget passes on with the row, the
 * button hit and the global position. The widget also sizes the grid's cells and tells the model
 * how many rows fill the view. expectSize() gives a first estimate of that number before the
 * widget is visible; relayout() then sets it on each resize.
 */
#include "product_list/ui/produit_list_view.h"

#include "foundation/app_translations.h"
#include "ui/list_page_views.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QCursor>
#include <QHelpEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace P = ProduitListPaint;
using View = ProduitPageState::View;

namespace {
// Hits without a text of their own return an empty string, which helpEvent takes as leave to try
// the stock tooltip.
QString tooltipOf(P::Hit hit) {
    switch (hit) {
    case P::Hit::view: return T(QStringLiteral("view"));
    case P::Hit::edit: return T(QStringLiteral("edit"));
    case P::Hit::remove: return T(QStringLiteral("delete"));
    default: return {};
    }
}

// The table's header row, painted in the rows' columns.
class TableHeader : public QWidget {
public:
    explicit TableHeader(const ProduitListRules::Viewer& viewer) : viewer_(viewer) { setFixedHeight(P::kHeaderHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        P::tableHeader(p, rect(), viewer_);
    }

private:
    // A reference, not a copy: each repaint reads the state's current viewer, and the state must
    // outlive the header.
    const ProduitListRules::Viewer& viewer_;
};
}  // namespace

ProduitListDelegate::ProduitListDelegate(ProduitPageState& state, View view, QListView* list)
    : QStyledItemDelegate(list), state_(state), view_(view), list_(list) {}

// The gap is cut from the right and bottom of the cell. Painting and hit tests both go through
// here, so they agree on where the card ends.
QRect ProduitListDelegate::cardRect(const QRect& cell) {
    return cell.adjusted(0, 0, -ProduitListRules::kGridGap, -ProduitListRules::kGridGap);
}

P::Look ProduitListDelegate::look(const QStyleOptionViewItem& option) const {
    P::Look l;
    l.viewer = &state_.viewer();
    l.clock = &state_.clock();
    l.wide = list_->window()->width() >= 1024;
    l.hovered = option.state & QStyle::State_MouseOver;
    // Viewport coordinates, the same as the item rectangles the painters compare it with.
    l.mouse = list_->viewport()->mapFromGlobal(QCursor::pos());
    // A picture may be ready after the list is gone; the QPointer then reads null and the callback
    // does nothing.
    QPointer<QWidget> viewport = list_->viewport();
    l.onPictureReady = [viewport] {
        if (viewport) viewport->update();
    };
    l.images = &state_.images();
    return l;
}

// Only the viewer is filled in, as the three button functions read nothing else from Look. One
// that came to need another field would have to get it here too, or clicks would miss the painted
// buttons.
P::Buttons ProduitListDelegate::buttonsOf(const QRect& itemRect) const {
    P::Look l;
    l.viewer = &state_.viewer();
    switch (view_) {
    case View::grid: return P::cardButtons(cardRect(itemRect), l);
    case View::table: return P::rowButtons(itemRect, l);
    case View::list: return P::listButtons(itemRect, l);
    }
    return {};
}

void ProduitListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<Produit> produit = state_.produitAt(index.row());
    // A row for which the state has no product is left unpainted.
    if (!produit) return;
    const P::Look l = look(option);
    switch (view_) {
    case View::grid: P::card(*painter, cardRect(option.rect), *produit, l); break;
    case View::table: P::tableRow(*painter, option.rect, *produit, l); break;
    case View::list: P::listItem(*painter, option.rect, *produit, l); break;
    }
}

QSize ProduitListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    switch (view_) {
    case View::grid: return cell_;
    case View::table: return {list_->viewport()->width(), P::kRowHeight};
    case View::list: return {list_->viewport()->width(), P::kListItemHeight};
    }
    return {};
}

bool ProduitListDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Remembers the row and time of the press for the long press test at release. Returning
        // false leaves the press to the view's own handling.
        if (me->button() == Qt::LeftButton) {
            pressedRow_ = index.row();
            pressedAt_ = me->timestamp();
        }
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    const QPoint pos = me->position().toPoint();
    // A grid cell's gap is no part of its card.
    if (view_ == View::grid && !cardRect(option.rect).contains(pos)) return true;
    P::Hit hit = P::hitAt(buttonsOf(option.rect), pos);
    // The phone list offers its labels in the item's menu; a card or a row by a long press.
    const bool held = pressedRow_ == index.row() && me->timestamp() >= pressedAt_ + kLongPressMs;
    pressedRow_ = -1;
    // Holding a button still counts as that button; only a hold elsewhere on a card or row asks
    // for labels.
    if (held && hit == P::Hit::none && view_ != View::list) hit = P::Hit::labels;
    emit tapped(index.row(), hit, me->globalPosition().toPoint());
    return true;
}

bool ProduitListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    // A button's tooltip comes first. Elsewhere on a grid card, a product whose stock is followed
    // and at or below its threshold explains its warning.
    QString tip = tooltipOf(P::hitAt(buttonsOf(option.rect), event->pos()));
    if (tip.isEmpty() && view_ == View::grid)
        if (const auto produit = state_.produitAt(index.row()); produit && produit->suivreStock &&
                                                                ProduitListRules::atOrBelowThreshold(*produit))
            tip = ProduitListRules::criticalStockTooltip(*produit);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

ProduitListView::ProduitListView(ProduitPageState& state, QWidget* parent)
    : QWidget(parent), state_(state), view_(state.view()) {
    setObjectName(QStringLiteral("produitListView"));
    list_ = ListPageViews::plainList(view_ == View::grid    ? QStringLiteral("produitsGrid")
                                     : view_ == View::table ? QStringLiteral("produitsTable")
                                                            : QStringLiteral("produitsList"),
                                     true);
    if (view_ == View::grid) {
        list_->setViewMode(QListView::IconMode);
        list_->setFlow(QListView::LeftToRight);
        list_->setWrapping(true);
        // The grid lays itself out again on each resize (relayout); Adjust would wait 100 ms.
        list_->setMovement(QListView::Static);
        list_->setSpacing(0);
    }
    // Created before the event filter is installed, because a viewport resize leads to relayout(),
    // which uses the delegate. The list is its parent and deletes it.
    delegate_ = new ProduitListDelegate(state_, view_, list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(state_.list());
    list_->viewport()->installEventFilter(this);
    connect(delegate_, &ProduitListDelegate::tapped, this, &ProduitListView::tapped);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (view_ != View::table) {
        outer->addWidget(list_);
    } else {
        sideways_ = ListPageViews::tableCard(QStringLiteral("produitsTableScroll"), ProduitListRules::kTableMinWidth,
                                             new TableHeader(state_.viewer()), list_, QStringLiteral("produitsTableCard"));
        outer->addWidget(sideways_);
    }
}

int ProduitListView::columns() const {
    if (view_ != View::grid) return 1;
    return ProduitListRules::gridSize(list_->viewport()->width()).columns;
}

bool ProduitListView::eventFilter(QObject* watched, QEvent* event) {
    // The grid follows the width the list really has, once its scroll bar took its share.
    if (watched == list_->viewport() && event->type() == QEvent::Resize) relayout();
    return QWidget::eventFilter(watched, event);
}

void ProduitListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

QSize ProduitListView::gridCell(int listWidth, int viewportWidth) const {
    const ProduitListRules::GridSize grid = ProduitListRules::gridSize(qMax(1, listWidth));
    // The wrapping grid lays out within the width less a scroll bar's, shown or not.
    const int usable = viewportWidth - list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_->verticalScrollBar()) - 2;
    const int cell = qMax(1, usable) / grid.columns;
    const int card = cell - ProduitListRules::kGridGap;
    return {cell, int(card / grid.ratio) + ProduitListRules::kGridGap};
}

void ProduitListView::relayout() {
    const QSize viewport = list_->viewport()->size();
    int perLine = 1;
    int itemHeight = view_ == View::table ? P::kRowHeight : P::kListItemHeight;
    if (view_ == View::grid) {
        // Both widths ignore whether the scroll bar is showing, so a bar that appears during
        // layout does not change the cell size and start another layout.
        const QSize size = gridCell(list_->width(), list_->maximumViewportSize().width());
        if (list_->gridSize() != size) {
            // The delegate learns the size first, so sizeHint() already agrees with the grid when
            // the layout runs.
            delegate_->setCell(size);
            list_->setGridSize(size);
            list_->doItemsLayout();
        }
        perLine = ProduitListRules::gridSize(qMax(1, list_->width())).columns;
        itemHeight = size.height();
    }
    // The rows that fill the view and one more line: fewer shown reads the next pages.
    if (viewport.height() > 0 && itemHeight > 0) state_.list()->setWantedRows(perLine * (viewport.height() / itemHeight + 1));
}

void ProduitListView::expectSize(QSize size) {
    // Once visible, the real sizes handled by relayout() count, and an estimate is ignored.
    if (isVisible() || size.isEmpty()) return;
    // The rows' own area: less the table's header and card frame (its sideways scroll bar is
    // left in: a little more asked is no second answer).
    int height = size.height();
    int perLine = 1;
    int itemHeight = view_ == View::table ? P::kRowHeight : P::kListItemHeight;
    if (view_ == View::table) {
        const QMargins sm = Card::shadowMargins();
        height -= P::kHeaderHeight + sm.top() + sm.bottom() + 2;
    } else if (view_ == View::grid) {
        perLine = ProduitListRules::gridSize(size.width()).columns;
        // The list has no final size yet, so the expected width stands for both the list and its
        // viewport.
        itemHeight = gridCell(size.width(), size.width()).height();
    }
    // Every line the view will cut into.
    if (height > 0 && itemHeight > 0) state_.list()->fitFirstPage(perLine * ((height + itemHeight - 1) / itemHeight));
}
