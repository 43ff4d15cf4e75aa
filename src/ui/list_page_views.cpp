#include "ui/list_page_views.h"

#include "foundation/device_helpers.h"
#include "ui/clear_scroll.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QListView>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ListPageViews {

QListView* plainList(const QString& name) {
    auto* view = new QListView;
    view->setObjectName(name);
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->viewport()->setAutoFillBackground(false);
    Theme::setLook(view, "clear");
    return view;
}

QScrollArea* tableCard(const QString& name, int minimumWidth, QWidget* header, QWidget* rows) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    auto* card = new Card;
    card->setMinimumWidth(minimumWidth);
    auto* cl = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    cl->setContentsMargins(sm.left() + 1, sm.top() + 1, sm.right() + 1, sm.bottom() + 1);
    cl->setSpacing(0);
    cl->addWidget(header);
    cl->addWidget(rows, 1);
    scroll->setWidget(card);
    return scroll;
}

bool windowIsMobile(const QWidget* page) {
    const QWidget* w = page->window();
    const QSize size = w && w != page ? w->size() : page->size();
    return isMobile(ScreenMetrics{QSizeF(size), 1.0});
}

}  // namespace ListPageViews
