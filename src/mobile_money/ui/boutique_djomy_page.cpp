#include "mobile_money/ui/boutique_djomy_page.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "mobile_money/boutique_djomy_page_state.h"
#include "mobile_money/boutique_djomy_payouts_screen.h"
#include "mobile_money/ui/boutique_djomy_row_delegate.h"
#include "mobile_money/ui/boutique_djomy_views.h"
#include "shell/ui/module_page_frame.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString T(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

QPushButton* payoutsButton(const char* look) {
    auto* b = new QPushButton(Icons::icon(QStringLiteral("account_balance_wallet"), Theme::onBrand, 20), T("boutique_djomy_payouts"));
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, look);
    return b;
}
}  // namespace

BoutiqueDjomyPage::BoutiqueDjomyPage(Navigator& nav, BoutiqueDjomyService service, Boutique shop, QWidget* parent)
    : QWidget(parent), nav_(nav), state_(new BoutiqueDjomyPageState(std::move(service), std::move(shop), this)) {
    setObjectName(QStringLiteral("BoutiqueDjomyPage"));
    auto* holder = new QWidget;
    stack_ = new QStackedLayout(holder);
    spinner_ = new QWidget;
    auto* sl = new QVBoxLayout(spinner_);
    sl->addWidget(new Spinner(32, 3, Theme::brand), 0, Qt::AlignCenter);
    stack_->addWidget(spinner_);
    errorHolder_ = new QWidget;
    errorLayout_ = new QVBoxLayout(errorHolder_);
    errorLayout_->setContentsMargins(24, 24, 24, 24);
    stack_->addWidget(errorHolder_);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("djomyScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    auto* cl = new QVBoxLayout(content_);
    cl->setContentsMargins(16, 12, 16, 16);
    cl->setSpacing(12);
    widePayouts_ = payoutsButton("primary");
    widePayouts_->setObjectName(QStringLiteral("djomyPayoutsWide"));
    connect(widePayouts_, &QPushButton::clicked, this,
            [this] { runInBackground(openPayouts(), logBackgroundFailure(QStringLiteral("djomy payouts"))); });
    cl->addWidget(widePayouts_);
    stats_ = new QHBoxLayout;
    stats_->setSpacing(12);
    cl->addLayout(stats_);
    cl->addWidget(CheckoutUiTheme::sectionHeader(QStringLiteral("receipt"), T("boutique_djomy_payments")));
    chips_ = new QVBoxLayout;
    chips_->setContentsMargins(0, 0, 0, 0);
    cl->addLayout(chips_);
    headerSlot_ = new QVBoxLayout;
    headerSlot_->setContentsMargins(0, 0, 0, 0);
    headerSlot_->setSpacing(0);
    cl->addLayout(headerSlot_);
    delegate_ = new BoutiqueDjomyRowDelegate(BoutiqueDjomyRowDelegate::Kind::payments);
    list_ = BoutiqueDjomyViews::rowsList(QStringLiteral("djomyPayments"), delegate_);
    list_->setModel(state_->rows());
    headerSlot_->addWidget(list_);
    empty_ = BoutiqueDjomyViews::emptyCard(T("boutique_djomy_empty"));
    cl->addWidget(empty_);
    cl->addStretch(1);
    scroll->setWidget(content_);
    stack_->addWidget(scroll);

    ModulePageSetup setup;
    setup.title = T("boutique_djomy_title");
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, holder, this);
    barPayouts_ = payoutsButton("barText");
    barPayouts_->setObjectName(QStringLiteral("djomyPayoutsBar"));
    barPayouts_->setFlat(true);
    connect(barPayouts_, &QPushButton::clicked, this,
            [this] { runInBackground(openPayouts(), logBackgroundFailure(QStringLiteral("djomy payouts"))); });
    frame_->addBarWidget(barPayouts_);
    refresh_ = frame_->addBarAction(QStringLiteral("refresh"), QStringLiteral("djomyRefresh"), T("boutique_djomy_refresh"),
                                    [this] { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("djomy load"))); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    connect(state_, &BoutiqueDjomyPageState::changed, this, &BoutiqueDjomyPage::rebuild);
    rebuild();
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("djomy load")));
}

int BoutiqueDjomyPage::windowWidth() const {
    const QWidget* w = window();
    return w && w != this ? w->width() : width();
}

void BoutiqueDjomyPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void BoutiqueDjomyPage::relayout() {
    const int w = windowWidth();
    const bool compact = w < BoutiqueDjomyPageState::kCompactWidth;
    frame_->setTitle(state_->title(w));
    barPayouts_->setVisible(!compact);
    widePayouts_->setVisible(compact);
    const bool table = w >= BoutiqueDjomyPageState::kTableWidth;
    if (!header_ || delegate_->table() != table) {
        delegate_->setTable(table);
        if (header_) header_->deleteLater();
        header_ = nullptr;
        if (table) {
            header_ = BoutiqueDjomyViews::tableHeader(
                {T("boutique_djomy_col_date"), T("boutique_djomy_col_source"), T("boutique_djomy_col_reference"),
                 T("boutique_djomy_payment_reference"),
                 AppTranslations::trParams(QStringLiteral("boutique_djomy_amount"), {{QStringLiteral("devise"), state_->currency()}}),
                 T("status_colon")},
                delegate_->flexes(), 2);
            headerSlot_->insertWidget(0, header_);
        }
        list_->doItemsLayout();
    }
    BoutiqueDjomyViews::fitHeight(list_);
}

void BoutiqueDjomyPage::rebuild() {
    const bool loading = state_->loading();
    barPayouts_->setEnabled(!loading);
    widePayouts_->setEnabled(!loading);
    refresh_->setEnabled(!loading);
    if (loading) {
        stack_->setCurrentWidget(spinner_);
    } else if (state_->error() && !state_->overview()) {
        clearLayout(errorLayout_);
        errorLayout_->addWidget(BoutiqueDjomyViews::errorView(
            *state_->error(), [this] { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("djomy load"))); }));
        stack_->setCurrentWidget(errorHolder_);
    } else {
        stack_->setCurrentIndex(2);
    }
    clearLayout(stats_);
    clearLayout(chips_);
    const std::optional<BoutiqueDjomyOverview>& o = state_->overview();
    content_->setVisible(o.has_value());
    if (o) {
        const QString cur = state_->currency();
        const auto count = [](qint64 n) {
            return AppTranslations::trParams(QStringLiteral("boutique_djomy_stat_count"), {{QStringLiteral("count"), QString::number(n)}});
        };
        stats_->addWidget(BoutiqueDjomyViews::statTile(T("boutique_djomy_stat_success"), Money::moneyFormat(docdb::Value(o->stats.successAmount), cur),
                                                       count(o->stats.successCount), BoutiqueDjomyPageState::groupColor(DjomyStatusGroup::success)), 1);
        stats_->addWidget(BoutiqueDjomyViews::statTile(T("boutique_djomy_stat_pending"), Money::moneyFormat(docdb::Value(o->stats.pendingAmount), cur),
                                                       count(o->stats.pendingCount), BoutiqueDjomyPageState::groupColor(DjomyStatusGroup::pending)), 1);
        stats_->addWidget(BoutiqueDjomyViews::statTile(T("boutique_djomy_stat_failed"), Money::moneyFormat(docdb::Value(o->stats.failedAmount), cur),
                                                       count(o->stats.failedCount), BoutiqueDjomyPageState::groupColor(DjomyStatusGroup::failed)), 1);
        chips_->addWidget(BoutiqueDjomyViews::filterChips(state_->filter(), [this](std::optional<DjomyStatusGroup> g) { state_->setFilter(g); }));
    }
    const bool none = state_->rows()->rowCount() == 0;
    empty_->setVisible(o && none);
    list_->setVisible(!none);
    // The header's amount names the screen's currency, which the overview may change.
    if (header_) {
        header_->deleteLater();
        header_ = nullptr;
    }
    relayout();
    if (header_) header_->setVisible(!none);
}

QCoro::Task<void> BoutiqueDjomyPage::openPayouts() {
    const QPointer<BoutiqueDjomyPage> self(this);
    auto opening = nav_.open<BoutiqueDjomyPayoutsScreen>(BoutiqueDjomyPayoutsScreen::Args{state_->shop()});
    co_await opening;
    if (!self) co_return;
    auto reloading = state_->load();
    co_await reloading;
}
