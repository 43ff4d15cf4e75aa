/*
 * Gives list pages their common parts: a frame with a layout toggle, a host layout for the list,
 * and an optional floating button. A page calls setUpFrame first, since beginList uses the toggle
 * and placeFab the frame. Each build of the list then starts with beginList, which clears the
 * host, and addTable or the page's own view fills it.
 */
#include "hr/ui/rh_list_page.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "session/boutique.h"
#include "shell/ui/module_page_frame.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

RhListPage::RhListPage(HrUiSources sources, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav), listHost_(new QVBoxLayout) {
    // The host starts without a parent; it must be put into the content's layout for its views to
    // appear.
    listHost_->setContentsMargins(0, 0, 0, 0);
}

RhListPage::~RhListPage() = default;

bool RhListPage::mobile() const { return ListPageViews::windowIsMobile(this); }

void RhListPage::setUpFrame(QWidget* content, const QString& title, const Boutique& shop, const QString& layoutName,
                            std::function<void()> toggleLayout) {
    ModulePageSetup setup;
    setup.title = title;
    setup.shop = shop;
    frame_ = new ModulePageFrame(nav_, setup, content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    toggle_ = frame_->addBarAction(QStringLiteral("view_list"), layoutName, QString(), std::move(toggleLayout));
}

// Parented to the page and kept out of its layout, so placeFab has to position it. Call this
// before the page is shown, as setParent leaves a widget hidden until it is shown again.
void RhListPage::addFab(const QString& label, const QString& name, std::function<void()> onPressed) {
    fab_ = ModulePageUi::fab(label, std::move(onPressed), QStringLiteral("add"));
    fab_->setParent(this);
    fab_->setObjectName(name);
}

void RhListPage::beginList(bool phone, bool table) {
    builtMobile_ = phone;
    builtTable_ = table;
    clearLayout(listHost_);
    toggle_->setVisible(!phone);
    // The icon is that of the layout a tap leads to, not the current one.
    toggle_->setIcon(Icons::icon(table ? QStringLiteral("view_module") : QStringLiteral("view_list"), Theme::onBrand, 22));
}

// The three lists run in parallel: flexes and aligns need an entry for each key.
QList<QWidget*> RhListPage::headerCells(const QStringList& keys, const QList<int>& flexes, const QList<Qt::Alignment>& aligns) {
    QList<QWidget*> header;
    for (int i = 0; i < keys.size(); ++i) header << PosTableUi::headerCell(AppTranslations::tr(keys[i]), flexes[i], aligns[i]);
    return header;
}

QListView* RhListPage::tableRows(const QString& name) { return ListPageViews::plainList(name, true); }

void RhListPage::addTable(QListView* rows, QueryListModel* model, const QList<QWidget*>& header, const QString& cardName,
                          int minimumWidth, const ListStateTexts& texts, const QString& statusName) {
    rows->setModel(model);
    QScrollArea* card = ListPageViews::tableCard(cardName, minimumWidth, PosTableUi::headerBar(header), rows);
    // The status view gets both the model and the card, and it alone goes into the host, with all
    // the spare height.
    auto* status = new ModelStatusView(model, card, texts);
    status->setObjectName(statusName);
    listHost_->addWidget(status, 1);
}

void RhListPage::placeFab() {
    if (!fab_) return;
    ModulePageUi::placeFabAboveBar(fab_, frame_->bottomBar(), mobile());
    ModulePageUi::raiseFloating(fab_);
}

void RhListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFab();
}

void RhListPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed again on showing, as the window's mobile state and the bottom bar may differ from
    // those at the last resize.
    placeFab();
}
