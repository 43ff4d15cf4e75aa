/*
 * Builds the scrolling lists of module pages. paintedList makes a bare, frameless view; modelList
 * gives it a card delegate, the model and an optional tap handler, then wraps it in a
 * ModelStatusView that swaps in the loading, empty and error panels.
 */
#include "foundation/query_list_model.h"
#include "ui/card_delegate.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QListView>

namespace ModulePageUi {

QWidget* modelList(QueryListModel* model, QWidget* emptyState, std::function<void(int row)> onTap) {
    return modelList(model, ListStateTexts{}, std::move(onTap), emptyState);
}

namespace {
// Only a subclass reaches the viewport's margins.
class RoomyListView : public QListView {
public:
    // A bottomRoom of 72 gives margins of 4 above and 72 below; zero gives none at all.
    explicit RoomyListView(int bottomRoom) { setViewportMargins(0, bottomRoom ? 4 : 0, 0, bottomRoom); }
};
}  // namespace

QListView* paintedList(const QString& objectName, int bottomRoom) {
    auto* view = new RoomyListView(bottomRoom);
    view->setObjectName(objectName);
    view->setFrameShape(QFrame::NoFrame);
    view->setAttribute(Qt::WA_MacShowFocusRect, false);
    view->viewport()->setAutoFillBackground(false);
    Theme::setLook(view, "clear");
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setMouseTracking(true);
    return view;
}

QWidget* modelList(QueryListModel* model, const ListStateTexts& texts, std::function<void(int row)> onTap, QWidget* emptyState,
                   CardDelegate* cards) {
    QListView* view = paintedList(QStringLiteral("moduleList"));
    // One height for every row: the view lays out a 100,000-row list without asking each one.
    view->setUniformItemSizes(true);
    // setItemDelegate does not take ownership, so the view is made the parent and the delegate is
    // deleted with it. One delegate therefore cannot be shared between lists.
    if (cards) cards->setParent(view);
    else cards = new CardDelegate(view);
    view->setItemDelegate(cards);
    view->setModel(model);
    if (onTap)
        QObject::connect(view, &QListView::clicked, view, [cb = std::move(onTap)](const QModelIndex& i) { cb(i.row()); });
    return new ModelStatusView(model, view, texts, emptyState);
}

}  // namespace ModulePageUi
