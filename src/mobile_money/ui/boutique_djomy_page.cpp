/*
 * Shows a shop's mobile-money payments and redraws them from a state object. Loading and filtering
 * go to the state, whose changed signal leads to rebuild; rebuild fills the figures, chips and
 * rows and ends in relayout. A resize calls relayout alone, as only the title, the buttons and the
 * table or card form depend on the width. The way to the payouts is a coroutine that reloads the
 * payments afterwards.
 */
#include "mobile_money/ui/boutique_djomy_page.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/money.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "mobile_money/boutique_djomy_page_state.h"
#include "mobile_money/boutique_djomy_payouts_screen.h"
#include "mobile_money/ui/boutique_djomy_list_body.h"
#include "mobile_money/ui/boutique_djomy_row_delegate.h"
#include "mobile_money/ui/boutique_djomy_views.h"
#include "shell/ui/module_page_frame.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Two of these are made, one for the bar and one for the content; the look is all that differs
// here. The caller sets the object name and the click handler.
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
    body_ = new BoutiqueDjomyListBody({QStringLiteral("djomyScroll"), QStringLiteral("djomyPayments"),
                                       BoutiqueDjomyRowDelegate::Kind::payments, T("boutique_djomy_empty")},
                                      state_->rows());
    // The pieces are added in the order they show above the chips: the wide button, the figures,
    // the section heading.
    QVBoxLayout* head = body_->head();
    widePayouts_ = payoutsButton("primary");
    widePayouts_->setObjectName(QStringLiteral("djomyPayoutsWide"));
    connect(widePayouts_, &QPushButton::clicked, this,
            [this] { runInBackground(openPayouts(), logBackgroundFailure(QStringLiteral("djomy payouts"))); });
    head->addWidget(widePayouts_);
    // Left empty here; rebuild puts the tiles in once there is an overview.
    stats_ = new QHBoxLayout;
    stats_->setSpacing(12);
    head->addLayout(stats_);
    head->addWidget(CheckoutUiTheme::sectionHeader(QStringLiteral("receipt"), T("boutique_djomy_payments")));

    ModulePageSetup setup;
    setup.title = T("boutique_djomy_title");
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, body_, this);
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

    // Connected before the first load starts, so that a change signalled during it is drawn.
    connect(state_, &BoutiqueDjomyPageState::changed, this, &BoutiqueDjomyPage::rebuild);
    // Has to follow the creation of the widgets above, since rebuild and relayout use the bar
    // button, the refresh button and the frame, which have no value before that. It draws the
    // state as it stands before the load.
    rebuild();
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("djomy load")));
}

QListView* BoutiqueDjomyPage::list() const { return body_->list(); }
const BoutiqueDjomyRowDelegate& BoutiqueDjomyPage::delegate() const { return body_->delegate(); }

// The thresholds are compared with the width of the whole window, not of this page. When the page
// is itself the window, its own width is taken.
int BoutiqueDjomyPage::windowWidth() const {
    const QWidget* w = window();
    return w && w != this ? w->width() : width();
}

// Only the width matters here, so the tiles and chips are left as they are.
void BoutiqueDjomyPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void BoutiqueDjomyPage::relayout() {
    const int w = windowWidth();
    // One payouts button shows at a time: below the limit the one in the content, from the limit
    // on the one in the bar.
    const bool compact = w < BoutiqueDjomyPageState::kCompactWidth;
    frame_->setTitle(state_->title(w));
    barPayouts_->setVisible(!compact);
    widePayouts_->setVisible(compact);
    // The limit itself already gives the table. The labels are passed as a function because
    // layoutRows needs them only when it makes a header.
    body_->layoutRows(w >= BoutiqueDjomyPageState::kTableWidth, [this] {
        return QStringList{T("boutique_djomy_col_date"), T("boutique_djomy_col_source"), T("boutique_djomy_col_reference"),
                           T("boutique_djomy_payment_reference"),
                           AppTranslations::trParams(QStringLiteral("boutique_djomy_amount"), {{QStringLiteral("devise"), state_->currency()}}),
                           T("status_colon")};
    });
}

void BoutiqueDjomyPage::rebuild() {
    const bool loading = state_->loading();
    // Both payouts buttons and the refresh are disabled during a load, so a click cannot start a
    // second one meanwhile.
    barPayouts_->setEnabled(!loading);
    widePayouts_->setEnabled(!loading);
    refresh_->setEnabled(!loading);
    // "Loaded" means that an overview exists. A reload that fails with an earlier overview still
    // held therefore keeps the content in view instead of the error page.
    body_->showStatus(loading, state_->error(), state_->overview().has_value(),
                      [this] { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("djomy load"))); });
    // Cleared even when there is no overview, so that no figures of an earlier one remain.
    clearLayout(stats_);
    const std::optional<BoutiqueDjomyOverview>& o = state_->overview();
    if (o) {
        const QString cur = state_->currency();
        const auto count = [](qint64 n) {
            return CountText::tr(QStringLiteral("boutique_djomy_stat_count"), n);
        };
        // Each row ties a label to its amount, count and group, and the group gives the tile its
        // colour. The group "other" has no tile, so payments with an unknown status are not shown
        // under a figure of their own.
        const struct {
            const char* label;
            qint64 amount;
            qint64 count;
            DjomyStatusGroup group;
        } tiles[] = {{"boutique_djomy_stat_success", o->stats.successAmount, o->stats.successCount, DjomyStatusGroup::success},
                     {"boutique_djomy_stat_pending", o->stats.pendingAmount, o->stats.pendingCount, DjomyStatusGroup::pending},
                     {"boutique_djomy_stat_failed", o->stats.failedAmount, o->stats.failedCount, DjomyStatusGroup::failed}};
        // The equal stretch of 1 makes the three tiles share the width evenly.
        for (const auto& t : tiles)
            stats_->addWidget(BoutiqueDjomyViews::statTile(T(t.label), Money::moneyFormat(docdb::Value(t.amount), cur), count(t.count),
                                                           BoutiqueDjomyPageState::groupColor(t.group)),
                              1);
    }
    body_->showRows(o.has_value(), state_->filter(), [this](std::optional<DjomyStatusGroup> g) { state_->setFilter(g); });
    // The header's amount names the screen's currency, which the overview may change.
    body_->dropHeader();
    // Comes last: it makes the dropped header again with the current currency and fits the list to
    // the rows it now has.
    relayout();
}

// The page may be destroyed while the payouts screen is open, so it is checked through a guarded
// pointer before the state is touched again. After the second await no member is used, so no
// further check is needed.
QCoro::Task<void> BoutiqueDjomyPage::openPayouts() {
    const QPointer<BoutiqueDjomyPage> self(this);
    auto opening = nav_.open<BoutiqueDjomyPayoutsScreen>(BoutiqueDjomyPayoutsScreen::Args{state_->shop()});
    co_await opening;
    if (!self) co_return;
    auto reloading = state_->load();
    co_await reloading;
}
