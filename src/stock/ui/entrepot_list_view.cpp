/*
 * Shows one of three widgets in the same place: the list of rows, an empty panel given by the
 * caller, or a spinner. The constructor stacks all three and, when there is a header, puts it and
 * the stack in one card. show() records the choice and raises the widget, and replaceEmpty()
 * relies on that record when it swaps the panel.
 */
#include "stock/ui/entrepot_list_view.h"

#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QListView>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

EntrepotListView::EntrepotListView(QAbstractItemModel* rows, QStyledItemDelegate* delegate, QWidget* header, QWidget* empty,
                                     QWidget* parent)
    : QWidget(parent), empty_(empty) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QWidget;
    stack_ = new QStackedLayout(body);
    list_ = new QListView(body);
    list_->setObjectName(QStringLiteral("warehouseRows"));
    list_->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row for all, so the delegate must give every row the same height.
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->viewport()->setAutoFillBackground(false);
    Theme::setLook(list_, "clear");
    // setItemDelegate() takes no ownership; as a child the delegate dies with the list.
    delegate->setParent(list_);
    list_->setItemDelegate(delegate);
    list_->setModel(rows);
    stack_->addWidget(list_);
    stack_->addWidget(empty_);
    loading_ = new QWidget;
    auto* ll = new QVBoxLayout(loading_);
    ll->addWidget(new Spinner(32, 3, Theme::brand), 0, Qt::AlignCenter);
    stack_->addWidget(loading_);
    if (header) {
        auto* content = new QWidget;
        auto* cl = new QVBoxLayout(content);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(0);
        cl->addWidget(header);
        cl->addWidget(body, 1);
        outer->addWidget(PosTableUi::cardDecoration(content));
    } else {
        outer->addWidget(body);
    }
}

void EntrepotListView::show(Show what) {
    shown_ = what;
    stack_->setCurrentWidget(what == Show::List ? list_ : what == Show::Empty ? empty_ : loading_);
}

void EntrepotListView::replaceEmpty(QWidget* empty) {
    const int at = stack_->indexOf(empty_);
    stack_->insertWidget(at, empty);
    stack_->removeWidget(empty_);
    empty_->deleteLater();
    empty_ = empty;
    // Removing the current page makes the stack pick another one by itself, so the new panel is
    // raised again.
    if (shown_ == Show::Empty) stack_->setCurrentWidget(empty_);
}
