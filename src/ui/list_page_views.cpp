/*
 * Builds the list and table parts of a list page and reports taps on their rows. plainList() makes
 * the bare view; adaptiveList() returns it as it is or has desktopTable() put it under a header
 * row, inside the scrolling card from tableCard(). The card moves sideways only, so the rows
 * widget has to do its own vertical scrolling. onRowTap() works on the view's viewport and is
 * independent of the layout chosen.
 */
#include "ui/list_page_views.h"

#include "foundation/device_helpers.h"
#include "ui/clear_scroll.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QListView>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Watches the viewport, which receives the mouse events of an item view. Being the viewport's
// child, it is deleted along with the list, so list_ needs no guard.
class ListPageRowTap : public QObject {
public:
    ListPageRowTap(QListView* list, std::function<void(int, const QPoint&)> onTap)
        : QObject(list->viewport()), list_(list), onTap_(std::move(onTap)) {
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease) return QObject::eventFilter(watched, event);
        const auto* me = static_cast<QMouseEvent*>(event);
        const QPoint at = me->position().toPoint();
        const QModelIndex index = list_->indexAt(at);
        // Another button, or a release below the last row, goes on to the view untouched.
        if (me->button() != Qt::LeftButton || !index.isValid()) return false;
        onTap_(index.row(), at);
        // Swallows the release, so the view does not handle it and its own clicked signal stays
        // silent for this tap.
        return true;
    }

private:
    QListView* list_;
    std::function<void(int, const QPoint&)> onTap_;
};
}  // namespace

namespace ListPageViews {

// Nothing is returned to hold on to: the viewport owns the filter. A second call adds a second
// filter instead of replacing the first.
void onRowTap(QListView* list, std::function<void(int row, const QPoint& inViewport)> onTap) { new ListPageRowTap(list, std::move(onTap)); }

QListView* plainList(const QString& name, bool sameHeightRows) {
    auto* view = new QListView;
    view->setObjectName(name);
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    // With true, Qt measures one row and uses its size for the rest, so pass it only when the rows
    // really are equally high.
    view->setUniformItemSizes(sameHeightRows);
    view->viewport()->setAutoFillBackground(false);
    view->setAutoFillBackground(false);
    Theme::setLook(view, "clear");
    return view;
}

QScrollArea* tableCard(const QString& name, int minimumWidth, QWidget* header, QWidget* rows, const QString& cardName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    auto* card = new Card;
    if (!cardName.isEmpty()) card->setObjectName(cardName);
    // The card fills a wider viewport but never goes below this width: with a minimum of 900 in a
    // viewport of 700, the remaining 200 are reached by scrolling sideways.
    card->setMinimumWidth(minimumWidth);
    auto* cl = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    // Keeps the content clear of the card's shadow, plus one pixel on each side.
    cl->setContentsMargins(sm.left() + 1, sm.top() + 1, sm.right() + 1, sm.bottom() + 1);
    cl->setSpacing(0);
    cl->addWidget(header);
    cl->addWidget(rows, 1);
    scroll->setWidget(card);
    return scroll;
}

QWidget* tableHeader(const QList<TableColumn>& columns) {
    QList<QWidget*> cells;
    for (const TableColumn& c : columns) cells << PosTableUi::headerCell(c.label, c.flex, c.align);
    return PosTableUi::headerBar(cells);
}

QWidget* desktopTable(const QString& name, const QList<TableColumn>& columns, QWidget* body, int minimumWidth) {
    auto* shell = new QWidget;
    shell->setObjectName(name);
    auto* l = new QVBoxLayout(shell);
    l->setContentsMargins(kTableMargin, kTableMargin, kTableMargin, kTableMargin);
    l->setSpacing(0);
    QScrollArea* card = tableCard(name + QStringLiteral("Scroll"), minimumWidth, tableHeader(columns), body, name + QStringLiteral("Card"));
    l->addWidget(card, 1);
    return shell;
}

QWidget* adaptiveList(const QString& name, const QList<TableColumn>& columns, bool table, QWidget* list, int minimumWidth) {
    // On the plain path the name, columns and minimum width go unused, and the list keeps its own
    // object name.
    if (!table) return list;
    return desktopTable(name, columns, list, minimumWidth);
}

bool windowIsMobile(const QWidget* page) {
    // A page not yet placed in a window is its own window(), so its own size decides; ask again
    // once it has been placed.
    const QWidget* w = page->window();
    const QSize size = w && w != page ? w->size() : page->size();
    return isMobile(ScreenMetrics{QSizeF(size), 1.0});
}

}  // namespace ListPageViews
