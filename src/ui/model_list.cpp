#include "foundation/query_list_model.h"
#include "ui/card_delegate.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QListView>
#include <QStackedLayout>

namespace ModulePageUi {

QWidget* modelList(QueryListModel* model, QWidget* emptyState, std::function<void(int row)> onTap) {
    auto* holder = new QWidget;
    auto* stack = new QStackedLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* view = new QListView;
    view->setObjectName(QStringLiteral("moduleList"));
    view->setFrameShape(QFrame::NoFrame);
    view->setAttribute(Qt::WA_MacShowFocusRect, false);
    view->viewport()->setAutoFillBackground(false);
    Theme::setLook(view, "clear");
    // One height for every row: the view lays out a 100,000-row list without asking each one.
    view->setUniformItemSizes(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setMouseTracking(true);
    view->setItemDelegate(new CardDelegate(view));
    view->setModel(model);
    if (onTap)
        QObject::connect(view, &QListView::clicked, view, [cb = std::move(onTap)](const QModelIndex& i) { cb(i.row()); });
    stack->addWidget(view);
    if (emptyState) {
        stack->addWidget(emptyState);
        const auto update = [stack, view, emptyState, model] {
            stack->setCurrentWidget(model->isLoaded() && model->rowCount() == 0 ? emptyState : static_cast<QWidget*>(view));
        };
        QObject::connect(model, &QueryListModel::loaded, holder, update);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, holder, update);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, holder, update);
        update();
    }
    return holder;
}

}  // namespace ModulePageUi
