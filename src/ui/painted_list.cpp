/*
 * Sets up list views for delegate-painted rows, the wide card that holds such a list under a
 * header, and the tap handling for rows that have no widgets of their own. Taps are caught by an
 * event filter on the list's viewport, which turns the release point into a row through the model
 * index. The two view builders return parentless widgets, so the caller places and thereby owns
 * them.
 */
#include "ui/painted_list.h"

#include "ui/clear_scroll.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QListView>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
class PaintedRowTap : public QObject {
public:
    // Being a child of the viewport, the filter is deleted with it, so list_ is not used after the
    // list is gone.
    PaintedRowTap(QListView* list, std::function<void(int, const QPoint&)> onTap)
        : QObject(list->viewport()), list_(list), onTap_(std::move(onTap)) {
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease) return QObject::eventFilter(watched, event);
        const auto* me = static_cast<QMouseEvent*>(event);
        const QPoint at = me->position().toPoint();
        const QModelIndex index = list_->indexAt(at);
        // False passes the release on to the list; a hit returns true instead, which ends the
        // event here, so the view's own release handling does not run for it.
        if (me->button() != Qt::LeftButton || !index.isValid()) return false;
        onTap_(index.row(), at);
        return true;
    }

private:
    QListView* list_;
    std::function<void(int, const QPoint&)> onTap_;
};
}  // namespace

namespace PaintedList {

void onRowTap(QListView* list, std::function<void(int row, const QPoint& inViewport)> onTap) { new PaintedRowTap(list, std::move(onTap)); }

QListView* rows(const QString& objectName) {
    auto* list = new QListView;
    list->setObjectName(objectName);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One size for every item: a long list is laid out without asking each row.
    list->setUniformItemSizes(true);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    Theme::setLook(list, "clear");
    return list;
}

QScrollArea* sidewaysTable(QWidget* header, QListView* list, int minWidth, const QString& cardName,
                           const QString& scrollName) {
    auto* card = new Card;
    card->setObjectName(cardName);
    card->setMinimumWidth(minWidth);
    auto* cl = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    // The card's shadow needs room inside its own rectangle, so the contents start after those
    // margins plus one pixel.
    cl->setContentsMargins(sm.left() + 1, sm.top() + 1, sm.right() + 1, sm.bottom() + 1);
    cl->setSpacing(0);
    cl->addWidget(header);
    cl->addWidget(list, 1);
    auto* sideways = new QScrollArea;
    sideways->setObjectName(scrollName);
    sideways->setFrameShape(QFrame::NoFrame);
    // The card follows the viewport's width but not below its minimum: with minWidth 900, a
    // viewport of 1200 gives a card of 1200, while one of 600 keeps 900 and scrolls sideways. Up
    // and down scrolling is left to the list.
    sideways->setWidgetResizable(true);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(sideways);
    sideways->setWidget(card);
    return sideways;
}

}  // namespace PaintedList
