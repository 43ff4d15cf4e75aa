#include "ui/painted_list.h"

#include "ui/clear_scroll.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QListView>
#include <QScrollArea>
#include <QVBoxLayout>

namespace PaintedList {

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
    cl->setContentsMargins(sm.left() + 1, sm.top() + 1, sm.right() + 1, sm.bottom() + 1);
    cl->setSpacing(0);
    cl->addWidget(header);
    cl->addWidget(list, 1);
    auto* sideways = new QScrollArea;
    sideways->setObjectName(scrollName);
    sideways->setFrameShape(QFrame::NoFrame);
    sideways->setWidgetResizable(true);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(sideways);
    sideways->setWidget(card);
    return sideways;
}

}  // namespace PaintedList
