/*
 * Builds the stacked body of a mobile-money list screen and switches it between spinner, error and
 * content. A screen calls showStatus to choose the page, showRows to fill the chips and choose
 * between list and empty card, then layoutRows to settle table or cards and the list's height.
 * layoutRows comes last because it measures the rows as they then stand.
 */
#include "mobile_money/ui/boutique_djomy_list_body.h"

#include "mobile_money/ui/boutique_djomy_views.h"
#include "ui/clear_layout.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QListView>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

BoutiqueDjomyListBody::BoutiqueDjomyListBody(const Setup& setup, QAbstractItemModel* rows, QWidget* parent) : QWidget(parent) {
    stack_ = new QStackedLayout(this);
    spinner_ = new QWidget;
    auto* sl = new QVBoxLayout(spinner_);
    sl->addWidget(new Spinner(32, 3, Theme::brand), 0, Qt::AlignCenter);
    stack_->addWidget(spinner_);
    errorHolder_ = new QWidget;
    errorLayout_ = new QVBoxLayout(errorHolder_);
    errorLayout_->setContentsMargins(24, 24, 24, 24);
    stack_->addWidget(errorHolder_);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(setup.scrollName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    auto* cl = new QVBoxLayout(content_);
    cl->setContentsMargins(16, 12, 16, setup.bottomMargin);
    cl->setSpacing(12);
    head_ = new QVBoxLayout;
    head_->setContentsMargins(0, 0, 0, 0);
    head_->setSpacing(12);
    cl->addLayout(head_);
    chips_ = new QVBoxLayout;
    chips_->setContentsMargins(0, 0, 0, 0);
    cl->addLayout(chips_);
    headerSlot_ = new QVBoxLayout;
    headerSlot_->setContentsMargins(0, 0, 0, 0);
    headerSlot_->setSpacing(0);
    cl->addLayout(headerSlot_);
    delegate_ = new BoutiqueDjomyRowDelegate(setup.kind);
    list_ = BoutiqueDjomyViews::rowsList(setup.listName, delegate_);
    list_->setModel(rows);
    // The header, when there is one, is inserted at position 0 of this slot and so stands above
    // the list.
    headerSlot_->addWidget(list_);
    empty_ = BoutiqueDjomyViews::emptyCard(setup.emptyText);
    cl->addWidget(empty_);
    cl->addStretch(1);
    scroll->setWidget(content_);
    stack_->addWidget(scroll);
}

void BoutiqueDjomyListBody::showStatus(bool loading, const std::optional<QString>& error, bool loaded,
                                       const std::function<void()>& reload) {
    if (loading) {
        stack_->setCurrentWidget(spinner_);
    } else if (error && !loaded) {
        // The previous error view goes first, or views would pile up with each failed load.
        clearLayout(errorLayout_);
        errorLayout_->addWidget(BoutiqueDjomyViews::errorView(*error, reload));
        stack_->setCurrentWidget(errorHolder_);
    } else {
        // The scroll area is the third widget added to the stack, hence index 2; adding a page
        // before it would shift this. An error that comes when data is already loaded also lands
        // here, so the old rows stay in view.
        stack_->setCurrentIndex(2);
    }
    // With nothing loaded, neither chips nor empty card may show, even if the content page is
    // current.
    content_->setVisible(loaded);
}

void BoutiqueDjomyListBody::showRows(bool loaded, const std::optional<DjomyStatusGroup>& selected,
                                     std::function<void(std::optional<DjomyStatusGroup>)> onSelected) {
    clearLayout(chips_);
    if (loaded) chips_->addWidget(BoutiqueDjomyViews::filterChips(selected, std::move(onSelected)));
    const bool none = list_->model()->rowCount() == 0;
    // An empty model before the first load is not reported as an empty list.
    empty_->setVisible(loaded && none);
    list_->setVisible(!none);
    if (header_) header_->setVisible(!none);
}

void BoutiqueDjomyListBody::layoutRows(bool table, const std::function<QStringList()>& headerLabels) {
    // In card mode there is no header, so this branch runs on each call; in table mode it is
    // skipped until the mode changes or dropHeader has run.
    if (!header_ || delegate_->table() != table) {
        delegate_->setTable(table);
        dropHeader();
        if (table) {
            header_ = BoutiqueDjomyViews::tableHeader(headerLabels(), delegate_->flexes(), 2);
            headerSlot_->insertWidget(0, header_);
            header_->setVisible(list_->model()->rowCount() > 0);
        }
        list_->doItemsLayout();
    }
    // Outside the branch, since the number of rows can change while the mode stays the same.
    BoutiqueDjomyViews::fitHeight(list_);
}

void BoutiqueDjomyListBody::dropHeader() {
    // The pointer is cleared at once, while the widget itself is deleted later by the event loop.
    if (header_) header_->deleteLater();
    header_ = nullptr;
}
