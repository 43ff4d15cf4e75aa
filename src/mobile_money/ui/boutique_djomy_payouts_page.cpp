/*
 * Shows a shop's payouts with a floating button that opens the payout sheet. The state's changed
 * signal leads to rebuild, which updates the shared list body and ends in relayout; a resize calls
 * relayout alone. When the sheet reports a sent request, the page shows the message and loads
 * again, so the list is refreshed through the same path as the refresh button.
 */
#include "mobile_money/ui/boutique_djomy_payouts_page.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "mobile_money/boutique_djomy_payouts_page_state.h"
#include "mobile_money/ui/boutique_djomy_list_body.h"
#include "mobile_money/ui/boutique_djomy_payout_sheet.h"
#include "mobile_money/ui/boutique_djomy_row_delegate.h"
#include "mobile_money/ui/boutique_djomy_views.h"
#include "shell/ui/module_page_frame.h"
#include "ui/checkout_ui_theme.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

BoutiqueDjomyPayoutsPage::BoutiqueDjomyPayoutsPage(Navigator& nav, BoutiqueDjomyService service, Boutique shop, ToastCenter& toasts,
                                                   QWidget* parent)
    : QWidget(parent), state_(new BoutiqueDjomyPayoutsPageState(std::move(service), std::move(shop), this)), toasts_(toasts) {
    setObjectName(QStringLiteral("BoutiqueDjomyPayoutsPage"));
    // Room under the list for the floating button.
    body_ = new BoutiqueDjomyListBody({QStringLiteral("djomyPayoutsScroll"), QStringLiteral("djomyPayouts"),
                                       BoutiqueDjomyRowDelegate::Kind::payouts, T("boutique_djomy_payouts_empty"), 96},
                                      state_->rows());
    body_->head()->addWidget(CheckoutUiTheme::sectionHeader(QStringLiteral("account_balance_wallet"), T("boutique_djomy_payouts")));

    fab_ = ModulePageUi::fab(T("boutique_djomy_payout"), [this] { openSheet(); }, QStringLiteral("account_balance_wallet"));
    fab_->setObjectName(QStringLiteral("djomyPayoutFab"));
    // A child of the body but in no layout, so it floats over the list and has to be placed by
    // hand after each resize.
    fab_->setParent(body_);
    // The body can change size apart from the page's own resize event, so it is watched directly.
    body_->installEventFilter(this);

    ModulePageSetup setup;
    setup.title = T("boutique_djomy_payouts_title");
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, body_, this);
    refresh_ = frame_->addBarAction(QStringLiteral("refresh"), QStringLiteral("djomyPayoutsRefresh"), T("boutique_djomy_refresh"),
                                    [this] { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("djomy payouts load"))); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    connect(state_, &BoutiqueDjomyPayoutsPageState::changed, this, &BoutiqueDjomyPayoutsPage::rebuild);
    // Needs the floating button, the frame and the refresh button to exist, and draws the state as
    // it is before the first load.
    rebuild();
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("djomy payouts load")));
}

QListView* BoutiqueDjomyPayoutsPage::list() const { return body_->list(); }

bool BoutiqueDjomyPayoutsPage::eventFilter(QObject* watched, QEvent* e) {
    if (watched == body_ && e->type() == QEvent::Resize) ModulePageUi::placeFab(fab_);
    // The event is only observed; it goes on to the body as usual.
    return QWidget::eventFilter(watched, e);
}

void BoutiqueDjomyPayoutsPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

// Takes the window's width, or the page's own when the page is the window, so the table limit does
// not depend on what the frame takes up.
void BoutiqueDjomyPayoutsPage::relayout() {
    const QWidget* w = window();
    const int width = w && w != this ? w->width() : this->width();
    frame_->setTitle(state_->title(width));
    // These labels do not change with the loaded data, so rebuild has no need to drop the header,
    // and it is kept until the list changes to cards.
    body_->layoutRows(width >= BoutiqueDjomyPayoutsPageState::kTableWidth, [] {
        return QStringList{T("boutique_djomy_col_date"), T("boutique_djomy_beneficiary"), T("boutique_djomy_phone"),
                           T("boutique_djomy_provider"), T("boutique_djomy_col_amount"), T("status_colon")};
    });
    // Placed here as well, since a rebuild can show the button without any resize.
    ModulePageUi::placeFab(fab_);
}

void BoutiqueDjomyPayoutsPage::rebuild() {
    refresh_->setEnabled(!state_->loading());
    // Present with an overview; during a reload it stays but does nothing.
    fab_->setVisible(state_->overview().has_value());
    // An overview from an earlier load still counts, so a failed reload leaves the old payouts in
    // view.
    const bool loaded = state_->overview().has_value();
    body_->showStatus(state_->loading(), state_->error(), loaded,
                      [this] { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("djomy payouts load"))); });
    body_->showRows(loaded, state_->filter(), [this](std::optional<DjomyStatusGroup> g) { state_->setFilter(g); });
    // Last, because the list's height is fitted to the rows that are now in the model.
    relayout();
}

// Returns null when the state does not allow a sheet, so callers have to check the result.
BottomSheet* BoutiqueDjomyPayoutsPage::openSheet() {
    // The overview is dereferenced just below, so this check must refuse whenever there is none.
    if (!state_->canOpenSheet()) return nullptr;
    // Made without a parent; open gives it to the sheet, which then owns it.
    auto* sheet = new BoutiqueDjomyPayoutSheetState(state_->service(), state_->shop(), *state_->overview(), state_->currency());
    QPointer<BoutiqueDjomyPayoutsPage> self(this);
    // The callback may run after the page has gone, hence the guarded pointer. The reload then
    // asks for the payouts again, now that a request has been sent.
    return BoutiqueDjomyPayoutSheet::open(this, sheet, [self](const QString& message) {
        if (!self) return;
        MakeForm::successMessage(self->toasts_, message, T("boutique_djomy_payout"));
        runInBackground(self->state_->load(), logBackgroundFailure(QStringLiteral("djomy payouts load")));
    });
}
