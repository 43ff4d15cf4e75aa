/*
 * Puts the printers page and the barcode scanners tab behind one tab bar, inside the shared module
 * frame, and registers the result as the settings route. The tab bar leads: its index is passed
 * straight to the stack, so a tab is changed through the bar and not through the stack. The
 * route's factory checks the user's right, reads the wanted tab from the arguments and builds a
 * new page at each opening.
 */
#include "printing/ui/parametre_page.h"

#include "foundation/app_translations.h"
#include "printing/ui/barcode_scanners_tab.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "ui/route_table.h"
#include "ui/theme.h"

#include <QLabel>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
const QString kTabArg = QStringLiteral("tab");
const QString kScannersTab = QStringLiteral("scanners");
}  // namespace

ParametrePage::ParametrePage(Navigator& nav, PrintersPageSources sources, ToastCenter& toasts, const std::vector<PrintersPageCard>& cards,
                             BarcodeWedgeFilter* scanner, Tab tab, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("parametrePage"));
    // A right withdrawn while the page is open reaches it through the user's own document.
    sources.session.followUpdates(nullptr);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("parametreBody"));
    Theme::setLook(body, "page");
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const auto& tk = Theme::tokens();
    auto* subtitle = new QLabel(AppTranslations::tr(QStringLiteral("devices_settings_subtitle")), body);
    subtitle->setObjectName(QStringLiteral("devicesSubtitle"));
    subtitle->setWordWrap(true);
    subtitle->setContentsMargins(tk.spacing.xxl, tk.spacing.m, tk.spacing.xxl, 0);
    Theme::setText(subtitle, tk.type.small, 500, Theme::Tone::slate);
    subtitle_ = subtitle;
    l->addWidget(subtitle);
    tabs_ = new QTabBar(body);
    tabs_->setObjectName(QStringLiteral("deviceTabs"));
    tabs_->setDrawBase(false);
    tabs_->setExpanding(true);
    Theme::setLook(tabs_, "underline");
    // The order of these two calls, of the two addWidget calls on the stack and of the Tab values
    // must agree, as nothing but the index links them.
    tabs_->addTab(AppTranslations::tr(QStringLiteral("tab_printers")));
    tabs_->addTab(AppTranslations::tr(QStringLiteral("tab_barcode_scanners")));
    l->addWidget(tabs_);
    stack_ = new QStackedWidget(body);
    printers_ = new PrintersPage(nav, sources, toasts, cards, false);
    // The tab keeps the clock by reference, so the sources' clock has to outlive this page.
    scanners_ = new BarcodeScannersTab(sources.store, sources.clock, toasts, scanner);
    stack_->addWidget(printers_);
    stack_->addWidget(scanners_);
    l->addWidget(stack_, 1);
    connect(tabs_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);

    ModulePageSetup setup;
    setup.title = AppTranslations::tr(QStringLiteral("devices_settings_title"));
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, body, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    // Comes after the connection above, so that opening on scanners moves the stack too. For
    // printers nothing is emitted, but bar and stack both start at 0.
    showTab(tab);
}

// For example, scanners becomes index 1, the bar emits currentChanged(1) and the stack shows its
// second page.
void ParametrePage::showTab(Tab tab) { tabs_->setCurrentIndex(int(tab)); }

// Uses the page's own new width, which hiding the subtitle does not alter, so the choice cannot
// flip back and forth.
void ParametrePage::resizeEvent(QResizeEvent* e) {
    // The subtitle is for wider screens than a phone's.
    subtitle_->setVisible(Theme::bandFor(e->size().width()) != Theme::Band::phone &&
                          Theme::bandFor(e->size().width()) != Theme::Band::watch);
    QWidget::resizeEvent(e);
}

void registerDeviceSettingsRoute(PrintersPageSources sources, ToastCenter& toasts, std::vector<PrintersPageCard> cards,
                                 BarcodeWedgeFilter* scanner) {
    // Sources, cards and the scanner pointer are copied into the factory, but toasts is held by
    // reference and must live as long as the route does.
    RouteTable::add(ModuleRoutes::parametres, [sources, &toasts, cards, scanner](const docdb::Map& args, Navigator& nav) -> QWidget* {
        // Tested at each opening rather than at registration, so a right granted or withdrawn
        // later counts. Without it no page is built.
        if (!sources.session.can(UserAction::imprimante)) return nullptr;
        const bool toScanners = args.value(kTabArg).toString() == kScannersTab;
        return new ParametrePage(nav, sources, toasts, cards, scanner, toScanners ? ParametrePage::scanners : ParametrePage::printers);
    });
}
