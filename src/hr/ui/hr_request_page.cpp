#include "hr/ui/hr_request_page.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "hr/hr_request_page_state.h"
#include "hr/ui/hr_request_card_delegate.h"
#include "hr/ui/rh_missing_entreprise_banner.h"
#include "shell/ui/module_page_frame.h"
#include "ui/clear_layout.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

HrRequestPage::HrRequestPage(HrUiSources sources, Navigator& nav, HrRequestPageState* state, Look look, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav), state_(state), look_(std::move(look)) {
    state_->setParent(this);
    setObjectName(look_.name + QStringLiteral("Page"));
}

HrRequestPage::~HrRequestPage() = default;

bool HrRequestPage::mobile() const { return ListPageViews::windowIsMobile(this); }

void HrRequestPage::build(QWidget* filters, bool canCreate) {
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 8, 0, 0);
    body->setSpacing(8);
    if (state_->entrepriseId().isEmpty()) {
        auto* banner = new RhMissingEntrepriseBanner(content);
        auto* pad = new QVBoxLayout;
        pad->setContentsMargins(16, 0, 16, 0);
        pad->addWidget(banner);
        body->addLayout(pad);
    }
    if (filters) {
        QWidget* panel = ModulePageUi::filterPanel(filters);
        panel->setObjectName(look_.name + QStringLiteral("Filters"));
        auto* pad = new QVBoxLayout;
        pad->setContentsMargins(12, 0, 12, 0);
        pad->addWidget(panel);
        body->addLayout(pad);
    }
    listHost_ = new QVBoxLayout;
    listHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(listHost_, 1);

    ModulePageSetup setup;
    setup.title = AppTranslations::tr(look_.titleKey);
    setup.shop = state_->shop();
    frame_ = new ModulePageFrame(nav_, setup, content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    toggle_ = frame_->addBarAction(QStringLiteral("view_list"), look_.name + QStringLiteral("Layout"), QString(),
                                   [this] { state_->toggleLayout(); });
    if (canCreate) {
        fab_ = ModulePageUi::fab(AppTranslations::tr(look_.newKey), [this] { openNew(); });
        fab_->setParent(this);
        fab_->setObjectName(look_.name + QStringLiteral("Add"));
    }
    connect(state_, &HrRequestPageState::layoutChanged, this, &HrRequestPage::buildList);
    buildList();
}

void HrRequestPage::buildList() {
    const bool phone = mobile();
    const bool table = state_->showTable(phone);
    builtMobile_ = phone;
    builtTable_ = table;
    clearLayout(listHost_);
    toggle_->setVisible(!phone);
    toggle_->setIcon(Icons::icon(table ? QStringLiteral("view_module") : QStringLiteral("view_list"), Theme::onBrand, 22));
    ListStateTexts texts;
    texts.emptyIcon = look_.emptyIcon;
    texts.emptyTitle = AppTranslations::tr(look_.emptyKey);
    if (table) {
        QList<QWidget*> header;
        for (const HrRequestTableDelegate::Column& c : look_.columns)
            header << PosTableUi::headerCell(AppTranslations::tr(c.headerKey), c.flex, c.align);
        QListView* rows = ListPageViews::plainList(look_.name + QStringLiteral("Table"), true);
        auto* delegate = new HrRequestTableDelegate(look_.columns, &sources_.images, rows);
        rows->setItemDelegate(delegate);
        rows->setModel(state_->list());
        connect(delegate, &HrRequestTableDelegate::tapped, this, [this](int row) { tapRow(row); });
        QScrollArea* card = ListPageViews::tableCard(look_.name + QStringLiteral("TableCard"), look_.tableMinWidth,
                                                     PosTableUi::headerBar(header), rows);
        auto* status = new ModelStatusView(state_->list(), card, texts);
        status->setObjectName(look_.name + QStringLiteral("ListStatus"));
        listHost_->addWidget(status, 1);
        return;
    }
    QListView* view = ModulePageUi::paintedList(look_.name + QStringLiteral("Cards"), fab_ ? 72 : 0);
    auto* delegate = new HrRequestCardDelegate(look_.bonusCards ? HrRequestCardDelegate::Look::bonus : HrRequestCardDelegate::Look::request,
                                              &sources_.images, view);
    view->setItemDelegate(delegate);
    view->setModel(state_->list());
    connect(delegate, &HrRequestCardDelegate::tapped, this, [this](int row) { tapRow(row); });
    connect(delegate, &HrRequestCardDelegate::decided, this, [this](int row, bool approve) { decide(row, approve); });
    auto* status = new ModelStatusView(state_->list(), view, texts);
    status->setObjectName(look_.name + QStringLiteral("ListStatus"));
    auto* pad = new QWidget;
    auto* pl = new QVBoxLayout(pad);
    pl->setContentsMargins(16, 8, 16, 8);
    pl->addWidget(status);
    listHost_->addWidget(pad, 1);
}

QWidget* HrRequestPage::filterCombo(const QString& labelKey, const QList<QPair<QVariant, QString>>& entries,
                                    std::function<void(const QVariant&)> chosen, const QString& name) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    Theme::setLook(combo, "module");
    // The row gives both filters the same width whatever their entries' lengths.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(4);
    combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    combo->addItem(AppTranslations::tr(QStringLiteral("all")));
    for (const auto& [value, key] : entries) combo->addItem(AppTranslations::tr(key), value);
    QObject::connect(combo, &QComboBox::activated, combo, [combo, chosen](int i) { chosen(i <= 0 ? QVariant() : combo->itemData(i)); });
    auto* box = new FieldBox(AppTranslations::tr(labelKey), combo, FieldBox::Look::Module);
    box->setObjectName(name + QStringLiteral("Box"));
    return box;
}

QWidget* HrRequestPage::filterRow(QWidget* a, QWidget* b) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(a, 1);
    h->addWidget(b, 1);
    return row;
}

void HrRequestPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (fab_) {
        ModulePageUi::placeFabAboveBar(fab_, frame_->bottomBar(), mobile());
        ModulePageUi::raiseFloating(fab_);
    }
    if (frame_ && (mobile() != builtMobile_ || state_->showTable(mobile()) != builtTable_)) buildList();
}

void HrRequestPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (fab_) {
        ModulePageUi::placeFabAboveBar(fab_, frame_->bottomBar(), mobile());
        ModulePageUi::raiseFloating(fab_);
    }
}
