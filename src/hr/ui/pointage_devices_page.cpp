/*
 * Shows a shop's biometric terminals below a setup banner and opens the form that adds or edits
 * one. PointageDevicesPageState supplies the list model, the user's right to manage and the
 * terminal behind a row. Tile taps and the floating button both end in openForm(), which checks
 * that right again. The button belongs to no layout, so the show and resize events have to place
 * it.
 */
#include "hr/ui/pointage_devices_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "hr/pointage_device_form_screen.h"
#include "hr/pointage_devices_page_state.h"
#include "hr/ui/rh_missing_entreprise_banner.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "shell/ui/module_page_frame.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString pdpTr(const QString& key) { return AppTranslations::tr(key); }

// The three steps of putting a terminal in service.
QWidget* pdpSetupBanner() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("biometricSetup"));
    card->setBorderColor(Theme::alpha(Theme::brand, 0.35));
    auto* h = new QHBoxLayout(card);
    // Layout margins count from the widget's edge, outside the shadow, so the shadow's margins are
    // added to the padding.
    h->setContentsMargins(Card::shadowMargins() + QMargins(12, 10, 12, 10));
    h->setSpacing(12);
    h->addWidget(Icons::label(QStringLiteral("fingerprint"), Theme::brand, 28, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QLabel(pdpTr(QStringLiteral("biometric_setup_title")), card);
    title->setObjectName(QStringLiteral("biometricSetupTitle"));
    title->setWordWrap(true);
    Theme::setText(title, 15, 700, Theme::Tone::ink);
    texts->addWidget(title);
    auto* steps = new QLabel(pdpTr(QStringLiteral("biometric_setup_steps")), card);
    steps->setObjectName(QStringLiteral("biometricSetupSteps"));
    steps->setWordWrap(true);
    Theme::setText(steps, 13, 500, Theme::Tone::slate);
    texts->addWidget(steps);
    h->addLayout(texts, 1);
    return card;
}
}  // namespace

PointageDevicesPage::PointageDevicesPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav) {
    setObjectName(QStringLiteral("PointageDevicesPage"));
    // shop is moved away here, so the code below reads it back through state_->shop(). The page is
    // the state's parent and deletes it.
    state_ = new PointageDevicesPageState(sources.hr, std::move(shop), this);
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(12, 8, 12, 0);
    body->setSpacing(8);
    if (state_->entrepriseId().isEmpty()) body->addWidget(new RhMissingEntrepriseBanner(content));
    body->addWidget(pdpSetupBanner());
    // Without a list model there is nothing to show below the banners; the stretch in the other
    // branch keeps them at the top.
    if (state_->list()) {
        ListStateTexts texts;
        texts.emptyIcon = QStringLiteral("fingerprint");
        texts.emptyTitle = pdpTr(QStringLiteral("no_biometric_device"));
        QWidget* empty = ModulePageUi::emptyState(QStringLiteral("fingerprint"), pdpTr(QStringLiteral("no_biometric_device")), nullptr,
                                                  pdpTr(QStringLiteral("no_biometric_device_hint")));
        // Tiles react only for who may manage the terminals.
        QWidget* list = ModulePageUi::modelList(state_->list(), texts, [this](int row) { openForm(row); }, empty);
        list->setObjectName(QStringLiteral("biometricDevicesList"));
        body->addWidget(list, 1);
    } else {
        body->addStretch(1);
    }
    ModulePageSetup setup;
    setup.title = pdpTr(QStringLiteral("biometric_devices"));
    setup.shop = state_->shop();
    frame_ = new ModulePageFrame(nav, setup, content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    // Read once, so the button exists or not for the page's whole life. fab_ stays null without
    // the right, which is why both event handlers test it.
    if (state_->canManage()) {
        fab_ = ModulePageUi::fab(pdpTr(QStringLiteral("add_biometric_device")), [this] { openForm(); }, QStringLiteral("fingerprint"));
        fab_->setParent(this);
        fab_->setObjectName(QStringLiteral("biometricDeviceAdd"));
    }
}

PointageDevicesPage::~PointageDevicesPage() = default;

// A negative row, the default, opens an empty form for a new terminal; any other row opens that
// row's terminal.
void PointageDevicesPage::openForm(int row) {
    if (!state_->canManage()) return;
    std::optional<PointageDevice> existing;
    if (row >= 0) {
        existing = state_->deviceAt(row);
        // A row that no longer yields a terminal opens nothing; going on would show the form for a
        // new one instead.
        if (!existing) return;
    }
    // The lambda captures nothing on purpose: parameters are kept in the coroutine's frame, while
    // captures would die with the temporary lambda at the end of this statement. nav is still a
    // reference, so the navigator must outlive the wait.
    runInBackground([](Navigator& nav, PointageDeviceFormScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<PointageDeviceFormScreen>(std::move(args));
        co_await opening;
    }(nav_, PointageDeviceFormScreen::Args{state_->shop(), std::move(existing)}));
}

// Placed once the page has its size in the window too: a page pushed at its final size gets no
// resize.
void PointageDevicesPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (fab_) {
        // The frame's layout does not know the button, so its place is worked out from the bottom
        // bar.
        ModulePageUi::placeFabAboveBar(fab_, frame_->bottomBar(), ListPageViews::windowIsMobile(this));
        ModulePageUi::raiseFloating(fab_);
    }
}

void PointageDevicesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (fab_) {
        // The mobile test is repeated at each resize because a new window size can change its
        // answer.
        ModulePageUi::placeFabAboveBar(fab_, frame_->bottomBar(), ListPageViews::windowIsMobile(this));
        ModulePageUi::raiseFloating(fab_);
    }
}
