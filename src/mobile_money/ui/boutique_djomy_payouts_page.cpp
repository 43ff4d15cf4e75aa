#include "mobile_money/ui/boutique_djomy_payouts_page.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "mobile_money/boutique_djomy_payouts_page_state.h"
#include "mobile_money/ui/boutique_djomy_payout_sheet.h"
#include "mobile_money/ui/boutique_djomy_row_delegate.h"
#include "mobile_money/ui/boutique_djomy_views.h"
#include "shell/ui/module_page_frame.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QEvent>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString T(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }
}  // namespace

BoutiqueDjomyPayoutsPage::BoutiqueDjomyPayoutsPage(Navigator& nav, BoutiqueDjomyService service, Boutique shop, QWidget* parent)
    : QWidget(parent), state_(new BoutiqueDjomyPayoutsPageState(std::move(service), std::move(shop), this)) {
    setObjectName(QStringLiteral("BoutiqueDjomyPayoutsPage"));
    holder_ = new QWidget;
    stack_ = new QStackedLayout(holder_);
    spinner_ = new QWidget;
    auto* sl = new QVBoxLayout(spinner_);
    sl->addWidget(new Spinner(32, 3, Theme::brand), 0, Qt::AlignCenter);
    stack_->addWidget(spinner_);
    errorHolder_ = new QWidget;
    errorLayout_ = new QVBoxLayout(errorHolder_);
    errorLayout_->setContentsMargins(24, 24, 24, 24);
    stack_->addWidget(errorHolder_);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("djomyPayoutsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    auto* cl = new QVBoxLayout(content_);
    cl->setContentsMargins(16, 12, 16, 96);  // room under the list for the floating button
    cl->setSpacing(12);
    cl->addWidget(CheckoutUiTheme::sectionHeader(QStringLiteral("account_balance_wallet"), T("boutique_djomy_payouts")));
    chips_ = new QVBoxLayout;
    chips_->setContentsMargins(0, 0, 0, 0);
    cl->addLayout(chips_);
    headerSlot_ = new QVBoxLayout;
    headerSlot_->setContentsMargins(0, 0, 0, 0);
    headerSlot_->setSpacing(0);
    cl->addLayout(headerSlot_);
    delegate_ = new BoutiqueDjomyRowDelegate(BoutiqueDjomyRowDelegate::Kind::payouts);
    list_ = BoutiqueDjomyViews::rowsList(QStringLiteral("djomyPayouts"), delegate_);
    list_->setModel(state_->rows());
    headerSlot_->addWidget(list_);
    empty_ = BoutiqueDjomyViews::emptyCard(T("boutique_djomy_payouts_empty"));
    cl->addWidget(empty_);
    cl->addStretch(1);
    scroll->setWidget(content_);
    stack_->addWidget(scroll);

    fab_ = ModulePageUi::fab(T("boutique_djomy_payout"), [this] { openSheet(); }, QStringLiteral("account_balance_wallet"));
    fab_->setObjectName(QStringLiteral("djomyPayoutFab"));
    fab_->setParent(holder_);
    holder_->installEventFilter(this);

    ModulePageSetup setup;
    setup.title = T("boutique_djomy_payouts_title");
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, holder_, this);
    refresh_ = frame_->addBarAction(QStringLiteral("refresh"), QStringLiteral("djomyPayoutsRefresh"), T("boutique_djomy_refresh"),
                                    [this] { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("djomy payouts load"))); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    connect(state_, &BoutiqueDjomyPayoutsPageState::changed, this, &BoutiqueDjomyPayoutsPage::rebuild);
    rebuild();
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("djomy payouts load")));
}

bool BoutiqueDjomyPayoutsPage::eventFilter(QObject* watched, QEvent* e) {
    if (watched == holder_ && e->type() == QEvent::Resize) ModulePageUi::placeFab(fab_);
    return QWidget::eventFilter(watched, e);
}

void BoutiqueDjomyPayoutsPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void BoutiqueDjomyPayoutsPage::relayout() {
    const QWidget* w = window();
    const int width = w && w != this ? w->width() : this->width();
    frame_->setTitle(state_->title(width));
    const bool table = width >= BoutiqueDjomyPayoutsPageState::kTableWidth;
    if (!header_ || delegate_->table() != table) {
        delegate_->setTable(table);
        if (header_) header_->deleteLater();
        header_ = nullptr;
        if (table) {
            header_ = BoutiqueDjomyViews::tableHeader({T("boutique_djomy_col_date"), T("boutique_djomy_beneficiary"), T("boutique_djomy_phone"),
                                                       T("boutique_djomy_provider"), T("boutique_djomy_col_amount"), T("status_colon")},
                                                      delegate_->flexes(), 2);
            headerSlot_->insertWidget(0, header_);
            header_->setVisible(state_->rows()->rowCount() > 0);
        }
        list_->doItemsLayout();
    }
    BoutiqueDjomyViews::fitHeight(list_);
    ModulePageUi::placeFab(fab_);
}

void BoutiqueDjomyPayoutsPage::rebuild() {
    refresh_->setEnabled(!state_->loading());
    // Present with an overview; during a reload it stays but does nothing.
    fab_->setVisible(state_->overview().has_value());
    if (state_->loading()) {
        stack_->setCurrentWidget(spinner_);
    } else if (state_->error() && !state_->overview()) {
        clearLayout(errorLayout_);
        errorLayout_->addWidget(BoutiqueDjomyViews::errorView(
            *state_->error(), [this] { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("djomy payouts load"))); }));
        stack_->setCurrentWidget(errorHolder_);
    } else {
        stack_->setCurrentIndex(2);
    }
    clearLayout(chips_);
    content_->setVisible(state_->overview().has_value());
    if (state_->overview())
        chips_->addWidget(BoutiqueDjomyViews::filterChips(state_->filter(), [this](std::optional<DjomyStatusGroup> g) { state_->setFilter(g); }));
    const bool none = state_->rows()->rowCount() == 0;
    empty_->setVisible(state_->overview() && none);
    list_->setVisible(!none);
    if (header_) header_->setVisible(!none);
    relayout();
}

BottomSheet* BoutiqueDjomyPayoutsPage::openSheet() {
    if (!state_->canOpenSheet()) return nullptr;
    auto* sheet = new BoutiqueDjomyPayoutSheetState(state_->service(), state_->shop(), *state_->overview(), state_->currency());
    QPointer<BoutiqueDjomyPayoutsPage> self(this);
    return BoutiqueDjomyPayoutSheet::open(this, sheet, [self](const QString& message) {
        if (!self) return;
        MakeForm::successMessage(message, T("boutique_djomy_payout"));
        runInBackground(self->state_->load(), logBackgroundFailure(QStringLiteral("djomy payouts load")));
    });
}
