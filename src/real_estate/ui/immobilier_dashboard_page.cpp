/*
 * Shows a shop's real-estate dashboard in a mobile, medium or wide layout chosen from the page's
 * width, and leads from it to the module's screens. The page holds no figures of its own:
 * ImmobilierDashboardState loads them and signals changes, and refresh() pours them into the
 * containers that relayout() has built. A change of layout therefore rebuilds the widgets without
 * loading the figures again. Widgets must exist before they are filled, which built_ guards, and
 * the state starts only once its signals are connected and the page is built. Taps on navigation
 * entries and alerts come together in openTarget(), which checks the right before it pushes a
 * page.
 */
#include "real_estate/ui/immobilier_dashboard_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/money.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_buildings_strip.h"
#include "real_estate/ui/immo_dashboard_accents.h"
#include "real_estate/ui/immo_revenue_chart.h"
#include "real_estate/ui/immo_routes.h"
#include "real_estate/ui/immo_section_header.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/badge_button.h"
#include "ui/clear_layout.h"
#include "ui/firestore_index_dialog.h"
#include "ui/icons.h"
#include "ui/pull_to_refresh.h"
#include "hr/ui/rh_dashboard_end_drawer.h"
#include "ui/snack_bar_area.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScroller>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString immoDashTr(const QString& key) { return AppTranslations::tr(key); }

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// target added later. The return after it only serves a value outside the enumeration.
QString immoDashIcon(ImmoDashboardTarget t) {
    switch (t) {
    case ImmoDashboardTarget::biens:
    case ImmoDashboardTarget::immeubles: return QStringLiteral("apartment");
    case ImmoDashboardTarget::acteurs: return QStringLiteral("people");
    case ImmoDashboardTarget::contrats: return QStringLiteral("description");
    case ImmoDashboardTarget::transactions: return QStringLiteral("payments");
    case ImmoDashboardTarget::alertes: return QStringLiteral("notifications");
    case ImmoDashboardTarget::calendrier: return QStringLiteral("calendar");
    }
    return QStringLiteral("apartment");
}

// These words end the object names of the navigation controls, so transactions gives
// immoNavActionPaiements in the bar and immoQuickPaiements in the quick access. They do not follow
// the language, and changing one breaks any lookup by that name. Unlike the icon and the colours,
// biens and immeubles differ here, which keeps their names distinct.
QString immoDashName(ImmoDashboardTarget t) {
    switch (t) {
    case ImmoDashboardTarget::biens: return QStringLiteral("Biens");
    case ImmoDashboardTarget::immeubles: return QStringLiteral("Immeubles");
    case ImmoDashboardTarget::acteurs: return QStringLiteral("Acteurs");
    case ImmoDashboardTarget::contrats: return QStringLiteral("Contrats");
    case ImmoDashboardTarget::transactions: return QStringLiteral("Paiements");
    case ImmoDashboardTarget::alertes: return QStringLiteral("Alertes");
    case ImmoDashboardTarget::calendrier: return QStringLiteral("Calendrier");
    }
    return {};
}

// The module menu has its own palette: contrats, transactions, alertes and calendrier take other
// colours here than in immoDashQuickColour, so a change to one table does not carry over to the
// other.
QColor immoDashMenuColour(ImmoDashboardTarget t) {
    switch (t) {
    case ImmoDashboardTarget::biens:
    case ImmoDashboardTarget::immeubles: return Theme::brand;
    case ImmoDashboardTarget::acteurs: return Theme::figureColours().goodRate;
    case ImmoDashboardTarget::contrats: return ImmoDashboardAccents::blueGrey;
    case ImmoDashboardTarget::transactions: return ImmoDashboardAccents::teal;
    case ImmoDashboardTarget::alertes: return ImmoDashboardAccents::orange;
    case ImmoDashboardTarget::calendrier: return ImmoDashboardAccents::indigo;
    }
    return Theme::brand;
}

QColor immoDashQuickColour(ImmoDashboardTarget t) {
    switch (t) {
    case ImmoDashboardTarget::biens:
    case ImmoDashboardTarget::immeubles: return Theme::brand;
    case ImmoDashboardTarget::acteurs: return Theme::figureColours().goodRate;
    case ImmoDashboardTarget::contrats: return Theme::figureColours().lowRate;
    case ImmoDashboardTarget::transactions: return ImmoDashboardAccents::violet;
    case ImmoDashboardTarget::alertes: return Theme::figureColours().urgent;
    case ImmoDashboardTarget::calendrier: return Theme::figureColours().notice;
    }
    return Theme::brand;
}

// A boxHeight of 0 leaves the height to the layout; a positive one fixes it, so that the section
// keeps a steady height while its figures load.
QWidget* immoDashSpinner(const QString& name, int boxHeight) {
    auto* box = new QWidget;
    box->setObjectName(name);
    if (boxHeight > 0) box->setFixedHeight(boxHeight);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 8, 0, 8);
    v->addWidget(new Spinner(28, 3, Theme::brand, box), 0, Qt::AlignCenter);
    return box;
}

// The button is also the connection's context object, so the stored callback goes away with it.
// Callers capture the page in onTap, which holds because the button sits in the page's own bar.
BadgeButton* immoDashIconButton(const QString& icon, const QString& name, const QString& tooltip, std::function<void()> onTap) {
    auto* b = new BadgeButton(icon, name, tooltip);
    QObject::connect(b, &QToolButton::clicked, b, [onTap = std::move(onTap)] { onTap(); });
    return b;
}
}  // namespace

// The mobile test comes first and wins over the wide one. A width of 599 is mobile whatever the
// device type says; 600 is mobile only if dorvikDeviceType says so, and otherwise medium or wide
// according to kWideWidth.
ImmobilierDashboardPage::Layout ImmobilierDashboardPage::layoutFor(int width) {
    if (dorvikDeviceType(width) == DeviceType::mobile || width < 600) return Layout::mobile;
    return width >= kWideWidth ? Layout::wide : Layout::medium;
}

// The shop is moved into the state, so from here on the page reads it through state_->shop(). The
// copied sources hold references, and what they refer to must outlive the page.
ImmobilierDashboardPage::ImmobilierDashboardPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav) {
    setObjectName(QStringLiteral("immobilierDashboardPage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    // The state has to exist before relayout(), because the bar and the cards ask it for the
    // entries and rights they show.
    state_ = new ImmobilierDashboardState(sources.immo, std::move(shop), this);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    body_ = new QWidget;
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    // The bar's timer is all the clock is asked for.
    snacks_ = new SnackBarArea(body_, const_cast<platform::Clock&>(sources.immo.clock));
    outer_->addWidget(snacks_, 1);
    connect(state_, &ImmobilierDashboardState::changed, this, &ImmobilierDashboardPage::refresh);
    connect(state_, &ImmobilierDashboardState::indexErrorsMet, this, &ImmobilierDashboardPage::showIndexErrors);
    connect(state_, &ImmobilierDashboardState::loadFailed, this, &ImmobilierDashboardPage::showFailure);
    // The layout is settled before the first build, since the build functions branch on layout_.
    // Later widths reach the page through resizeEvent().
    layout_ = layoutFor(width());
    relayout();
    // Started last, so that a signal sent during the start already finds its slot connected and
    // the containers ready to be filled.
    state_->start();
}

ImmobilierDashboardPage::~ImmobilierDashboardPage() = default;

void ImmobilierDashboardPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Most resizes stop at the comparison below, because a rebuild replaces the whole widget tree
    // and resets the scroll position. Within a layout two thresholds still count. If the text
    // actions need 900 pixels, growing from 850 to 950 moves them into the bar. In the medium
    // layout, crossing kRoomyFiguresWidth in either direction rebuilds the page for its other
    // margins and figures.
    const Layout now = layoutFor(width());
    if (now == layout_) {
        // Within a layout only the place of the text actions may change.
        if (layout_ != Layout::mobile && textsInBar_ != (textsInBarWidth_ <= width())) relayout();
        else if (layout_ == Layout::medium && (event->oldSize().width() < kRoomyFiguresWidth) != (width() < kRoomyFiguresWidth)) relayout();
        return;
    }
    layout_ = now;
    relayout();
}

// Builds the bar and the body anew for the current layout_, then fills them from what the state
// already holds. Callers set layout_ first. The scroll position and anything else kept in the old
// widgets is lost.
void ImmobilierDashboardPage::relayout() {
    // Turns refresh() into a no-op until the end of the build, so that a change signalled
    // meanwhile cannot write into containers that are half replaced.
    built_ = false;
    if (bar_) {
        outer_->removeWidget(bar_);
        // Deletion waits for the event loop, so the old bar is hidden at once; otherwise it could
        // still be painted beside the new one.
        bar_->hide();
        bar_->deleteLater();
    }
    bar_ = buildAppBar();
    outer_->insertWidget(0, bar_);
    clearLayout(bodyLayout_);
    // These pointed into the body just cleared. They are reset before the build functions assign
    // them again, so that none keeps an address from the old tree.
    hero_ = stats_ = alerts_ = nullptr;
    chart_ = nullptr;
    strip_ = nullptr;
    scroll_ = new QScrollArea(body_);
    scroll_->setObjectName(QStringLiteral("immoDashboardScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(PullToRefresh::attach(scroll_), &PullToRefresh::pulled, this, &ImmobilierDashboardPage::reload);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("immoDashboardColumn"));
    Theme::setLook(inner, "page");
    inner->setAttribute(Qt::WA_StyledBackground, true);
    // Makes an empty container and hands its layout back through the reference, so that hero_ and
    // stats_ name the place that fillHero() and fillStats() clear and refill at each refresh.
    const auto box = [](QVBoxLayout*& into) {
        auto* w = new QWidget;
        into = new QVBoxLayout(w);
        into->setContentsMargins(0, 0, 0, 0);
        into->setSpacing(0);
        return w;
    };
    if (layout_ == Layout::wide) {
        // Two panes exactly as high as the window: the chart and the buildings share what the
        // header and the figures leave, 5 to 4.
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* row = new QHBoxLayout(inner);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        auto* main = new QVBoxLayout;
        main->setSpacing(10);
        main->addWidget(box(hero_));
        main->addWidget(box(stats_));
        main->addWidget(buildChartSection(), 5);
        main->addWidget(buildStrip(), 4);
        row->addLayout(main, 1);
        // The alerts are the one part of the wide layout that scrolls by itself, since their
        // number is not bounded by the height of the window.
        QWidget* side = alertsCard(true);
        side->setFixedWidth(kSidebarWidth);
        row->addWidget(side);
    } else {
        auto* column = new QVBoxLayout(inner);
        // Four figures in a narrow row take every pixel the page's margins can spare.
        column->setContentsMargins(narrowFigures() ? QMargins(6, 12, 6, 12) : Theme::pagePadding(width()));
        column->setSpacing(12);
        column->addWidget(box(hero_));
        column->addWidget(box(stats_));
        column->addWidget(buildChartSection());
        column->addWidget(buildStrip());
        column->addWidget(alertsCard(false));
        if (layout_ == Layout::mobile) column->addWidget(buildQuickAccess());
        column->addStretch(1);
    }
    scroll_->setWidget(inner);
    bodyLayout_->addWidget(scroll_, 1);
    // Set before the call to refresh(), which would otherwise return at once and leave the new
    // containers empty until the next change.
    built_ = true;
    refresh();
}

// Builds the bar from the rights the state reports now; refresh() later touches only the alerts
// badge, so the set of buttons stays as it is until the next relayout. The text actions are made
// first and placed afterwards, because their place depends on their measured width.
QWidget* ImmobilierDashboardPage::buildAppBar() {
    QList<QWidget*> actions;
    actions << immoDashIconButton(QStringLiteral("menu"), QStringLiteral("immoDashboardMenu"), immoDashTr(QStringLiteral("immo_open_menu")),
                                  [this] { openMenu(); });
    QList<QWidget*> texts;
    if (layout_ != Layout::mobile) {
        for (const ImmoDashboardEntry& e : state_->navEntries()) {
            auto* b = new QPushButton(e.title);
            b->setObjectName(QStringLiteral("immoNavAction") + immoDashName(e.target));
            b->setCursor(Qt::PointingHandCursor);
            Theme::setLook(b, "barText");
            // Applies the style now, so that the size hint summed below already counts the look's
            // font and padding. An unpolished button could report another width and put the row in
            // the wrong place.
            b->ensurePolished();
            // Copied out of the entry because the list belongs to this loop and is gone by the
            // time the button is clicked.
            const ImmoDashboardTarget target = e.target;
            connect(b, &QPushButton::clicked, this, [this, target] { openTarget(target); });
            texts << b;
        }
    }
    // Remembers the place just after the menu button, before the other icons are appended, so that
    // the texts can be slipped in between.
    const int textsAt = int(actions.size());
    if (state_->canEditInvoiceSettings())
        actions << immoDashIconButton(QStringLiteral("draw"), QStringLiteral("immoDashboardInvoiceSettings"), QStringLiteral("Signataire & cachet"),
                                      [this] { openInvoiceSettings(); });
    // Without the right to the alerts there is no button, and refresh() relies on the null to skip
    // the badge. The reset also drops the pointer to the button of the bar being replaced.
    alertsButton_ = nullptr;
    if (state_->mayOpen(ImmoDashboardTarget::alertes)) {
        alertsButton_ = immoDashIconButton(QStringLiteral("notifications"), QStringLiteral("immoDashboardAlerts"), T("immo_alertes"),
                                           [this] { openTarget(ImmoDashboardTarget::alertes); });
        actions << alertsButton_;
    }
    actions << immoDashIconButton(QStringLiteral("refresh"), QStringLiteral("immoDashboardRefresh"), QStringLiteral("Actualiser"),
                                  [this] { reload(); });
    const QString title = immoDashTr(QStringLiteral("immo_dashboard_title"));
    // The text actions stand in the bar when the window has room for them beside the title and
    // the icons; a narrower one (600 wide) puts them in a row under the bar's own.
    int needed = kBarTitleRoom;
    for (QWidget* w : actions + texts) needed += w->sizeHint().width() + 2;
    // Both results are kept for resizeEvent(), which compares the stored width with the new one
    // and rebuilds only when the answer changes. On mobile the sum covers the icons alone and is
    // not consulted.
    textsInBar_ = needed <= width();
    textsInBarWidth_ = needed;
    QWidget* strip = nullptr;
    if (layout_ == Layout::mobile) {
        strip = buildSubNav();
    } else if (!texts.isEmpty() && !textsInBar_) {
        strip = new QWidget;
        strip->setObjectName(QStringLiteral("immoNavActionsRow"));
        strip->setFixedHeight(kTextRowHeight);
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(2);
        for (QWidget* t : texts) row->addWidget(t);
        row->addStretch(1);
    } else {
        // Adding i keeps the order of the entries: with textsAt at 1, the first text goes to place
        // 1 and the second to place 2, and the remaining icons move right.
        for (int i = 0; i < texts.size(); ++i) actions.insert(textsAt + i, texts[i]);
    }
    auto* bar = new ImmoAppBar(nav_, title, layout_ == Layout::mobile ? state_->shop().nom : QString(), actions, strip, this);
    bar->titleLabel()->setToolTip(title);
    // The bar's actions follow the width, not the other way round: it never holds the window wide.
    bar->setMinimumWidth(1);
    return bar;
}

// Returns null when no entry is open to the user, in which case the bar is built without a second
// row.
QWidget* ImmobilierDashboardPage::buildSubNav() {
    const std::vector<ImmoDashboardEntry> entries = state_->navEntries();
    if (entries.empty()) return nullptr;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("immoSubNav"));
    scroll->setFixedHeight(52);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both scroll bars are off, as the fixed height leaves them no room; the pills that do not fit
    // are reached by the gestures set up below.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    for (const ImmoDashboardEntry& e : entries) {
        auto* b = new QPushButton(Icons::icon(immoDashIcon(e.target), Theme::darkText, 16), e.title);
        b->setObjectName(QStringLiteral("immoSubNav") + immoDashName(e.target));
        b->setCursor(Qt::PointingHandCursor);
        Theme::setLook(b, "pillButton");
        const ImmoDashboardTarget target = e.target;
        connect(b, &QPushButton::clicked, this, [this, target] { openTarget(target); });
        row->addWidget(b);
    }
    row->addStretch(1);
    scroll->setWidget(strip);
    // A finger swipes the pills sideways; the wheel scrolls them too.
    QScroller::grabGesture(scroll->viewport(), QScroller::TouchGesture);
    return scroll;
}

// Builds the frame only. The title is left empty and the year list has no items until fillChart()
// writes them, which happens at the end of the same relayout.
QWidget* ImmobilierDashboardPage::buildChartSection() {
    Card* c = ImmobilierTheme::card();
    c->setObjectName(QStringLiteral("immoRevenueSection"));
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(Card::shadowMargins() + QMargins(14, 12, 14, 12));
    v->setSpacing(10);
    years_ = new QComboBox;
    years_->setObjectName(QStringLiteral("immoRevenueYear"));
    years_->setCursor(Qt::PointingHandCursor);
    // The activated signal comes only from a user's choice, not from an index set in code, so
    // refilling the list does not ask the state for a year. Missing item data converts to 0, which
    // the test below drops.
    connect(years_, &QComboBox::activated, this, [this](int index) {
        const int year = years_->itemData(index).toInt();
        if (year > 0) state_->chooseYear(year);
    });
    auto* header = new ImmoSectionHeader(QString(), QStringLiteral("trending_up"), years_, QString(), {}, c);
    chartTitle_ = header->titleLabel();
    v->addWidget(header);
    auto* holder = new QWidget(c);
    chartStack_ = new QStackedLayout(holder);
    // The order of the two pages matters: fillChart() picks them by index, 0 for the spinner and 1
    // for the chart.
    chartStack_->addWidget(immoDashSpinner(QStringLiteral("immoRevenueLoading"), 0));
    chart_ = new ImmoRevenueChart;
    // In the wide layout the chart stretches with the window between its two limits. In a
    // scrolling column there is no height to share out, so the holder gets a fixed one, which also
    // keeps the page from jumping when the spinner gives way to the chart.
    if (layout_ == Layout::wide) {
        chart_->setMinimumHeight(120);
        chart_->setMaximumHeight(400);
        holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        holder->setFixedHeight(220);
    }
    chartStack_->addWidget(chart_);
    v->addWidget(holder, 1);
    return c;
}

// The strip is handed its own watch on the buildings, apart from the state's figures, so refresh()
// does not touch it. Each relayout opens a new watch with the new strip.
QWidget* ImmobilierDashboardPage::buildStrip() {
    QPointer<ImmobilierDashboardPage> self(this);
    ImmoBuildingsStrip::Actions actions;
    actions.openBuilding = [this](const BienImmobilier& b) { nav_.pushPage(ImmoImmeublePageArgs{state_->shop(), b, false}); };
    // This and createFirst pass through openTarget(), so they do nothing when the user may not
    // open the target.
    actions.seeAll = [this] { openTarget(ImmoDashboardTarget::biens); };
    actions.createFirst = [this] { openTarget(ImmoDashboardTarget::immeubles); };
    // Wrapped as a list of one so that it shares the dialog and its open flag with the errors the
    // state reports.
    actions.indexError = [this](std::exception_ptr e) { showIndexErrors({e}); };
    strip_ = new ImmoBuildingsStrip(ImmobilierDashboardState::watchImmeubles(sources_.immo.db, state_->shop(), sources_.immo.clock),
                                    sources_.images, layout_ == Layout::mobile, layout_ == Layout::wide, std::move(actions));
    return strip_;
}

// Serves both forms of the alerts: the sidebar of the wide layout and the preview inside the
// column. One of them exists at a time, and alerts_ points at its list for fillAlerts().
QWidget* ImmobilierDashboardPage::alertsCard(bool sidebar) {
    Card* c = ImmobilierTheme::card();
    c->setObjectName(sidebar ? QStringLiteral("immoAlertsSidebar") : QStringLiteral("immoAlertsPreview"));
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(Card::shadowMargins() + QMargins(12, 12, 12, 12));
    v->setSpacing(10);
    // Without the right to the alerts page the header gets neither a label nor a callback, while
    // the alerts themselves are still listed.
    const bool mayList = state_->mayOpen(ImmoDashboardTarget::alertes);
    v->addWidget(new ImmoSectionHeader(T("immo_alertes"), QStringLiteral("notifications"), nullptr,
                                       mayList ? T("immo_tout_voir") : QString(),
                                       mayList ? std::function<void()>([this] { openTarget(ImmoDashboardTarget::alertes); })
                                               : std::function<void()>(),
                                       c));
    auto* list = new QWidget(c);
    alerts_ = new QVBoxLayout(list);
    alerts_->setContentsMargins(0, 0, 0, 0);
    alerts_->setSpacing(8);
    if (sidebar) {
        auto* scroll = new QScrollArea(c);
        scroll->setObjectName(QStringLiteral("immoAlertsSidebarScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(list);
        v->addWidget(scroll, 1);
    } else {
        v->addWidget(list);
    }
    return c;
}

// The cards are built here once per relayout and refresh() leaves them alone, so a change in the
// entries shows only after the next rebuild.
QWidget* ImmobilierDashboardPage::buildQuickAccess() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("immoQuickAccess"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(10);
    const std::vector<ImmoDashboardEntry> entries = state_->quickEntries();
    if (entries.empty()) {
        // The caller adds the result to its column untested, so an empty box is returned rather
        // than null. A widget hidden explicitly stays hidden when its parent is shown, and the
        // layout gives it no room.
        box->hide();
        return box;
    }
    v->addWidget(HeadingKit::label(T("immo_acces_rapide"), ImmobilierTheme::title(16), box));
    for (const ImmoDashboardEntry& e : entries) {
        const QColor accent = immoDashQuickColour(e.target);
        Card* c = ImmobilierTheme::card(Theme::alpha(accent, 0.35), box);
        c->setObjectName(QStringLiteral("immoQuick") + immoDashName(e.target));
        c->setTappable(true);
        c->setCursor(Qt::PointingHandCursor);
        const ImmoDashboardTarget target = e.target;
        connect(c, &Card::tapped, this, [this, target] { openTarget(target); });
        auto* row = new QHBoxLayout(c);
        row->setContentsMargins(Card::shadowMargins() + QMargins(12, 10, 12, 10));
        row->setSpacing(12);
        auto* icon = new TintLabel(Theme::alpha(accent, 0.12), 10, c);
        icon->setPixmap(Icons::icon(immoDashIcon(e.target), accent, 20).pixmap(20, 20));
        icon->setFixedSize(36, 36);
        icon->setAlignment(Qt::AlignCenter);
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(HeadingKit::label(e.title, ImmobilierTheme::title(14), c));
        QLabel* sub = HeadingKit::label(e.subtitle, ImmobilierTheme::subtitle(12), c);
        sub->setWordWrap(true);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        row->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 20, c));
        v->addWidget(c);
    }
    return box;
}

// Runs at each change the state signals and at the end of relayout(). The hero, the figures and
// the alerts are cleared and made anew, so no pointer to their inner widgets may be kept across a
// call; the chart and the year list stay and are updated in place.
void ImmobilierDashboardPage::refresh() {
    if (!built_) return;
    fillHero();
    fillStats();
    fillChart();
    fillAlerts();
    if (alertsButton_) alertsButton_->setBadgeText(state_->alertsBadge());
}

void ImmobilierDashboardPage::fillHero() {
    clearLayout(hero_);
    QLabel* pill = nullptr;
    // With no alert the pill stays null and the header is built without one, rather than showing a
    // zero.
    if (const int n = state_->alertCount(); n > 0) {
        pill = new TintLabel(Theme::figureColours().urgent, 11);
        pill->setText(QString::number(n));
        pill->setFont(HeadingKit::body(Theme::onBrand, 12, 800).font);
        Theme::setTextColor(pill, Theme::onBrand);
        pill->setObjectName(QStringLiteral("immoHeroAlertPill"));
        pill->setAlignment(Qt::AlignCenter);
        pill->setContentsMargins(10, 4, 10, 4);
    }
    hero_->addWidget(new ImmoHeroHeader(state_->shop().nom, T("immo_dashboard_subtitle"), pill, layout_ == Layout::wide));
}

// Has three outcomes: a spinner while loading, nothing at all when loading ended without figures,
// and otherwise the four cards. The container is emptied first, so old figures do not stay visible
// in the first two cases.
void ImmobilierDashboardPage::fillStats() {
    clearLayout(stats_);
    const bool wide = layout_ == Layout::wide;
    // Four cards in a row narrower than this take the compact figures, so an amount still fits.
    const bool compact = wide || narrowFigures();
    if (state_->loadingStats()) {
        stats_->addWidget(immoDashSpinner(QStringLiteral("immoStatsLoading"), wide ? 88 : 110));
        return;
    }
    if (!state_->stats()) return;
    const ImmobilierDashboardStats& s = *state_->stats();
    const Theme::FigureColours& fc = Theme::figureColours();
    const int gaugeWidth = wide ? 56 : layout_ == Layout::mobile ? 68 : 76;
    auto* gaugeBox = new QWidget;
    auto* gl = new QHBoxLayout(gaugeBox);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->addWidget(new ImmoOccupationGauge(s.tauxOccupation, gaugeWidth, gaugeBox), 0, Qt::AlignCenter);
    // The order is relied on three times below: the first card is taken as the revenue, the last
    // as the unpaid amount, and the object names are matched by position. The casts also need
    // every widget here to be an ImmoMetricCard.
    const QList<QWidget*> cards{
        new ImmoMetricCard(AppTranslations::tr(QStringLiteral("immo_card_revenus")), Money::moneyFormat(docdb::Value(s.revenusMois), state_->shop().devise),
                           QStringLiteral("payments"), fc.goodRate, nullptr, compact),
        new ImmoMetricCard(AppTranslations::tr(QStringLiteral("immo_card_occupation")), QString(), QStringLiteral("vpn_key"), Theme::brand, gaugeBox, compact),
        new ImmoMetricCard(AppTranslations::tr(QStringLiteral("immo_card_vacantes")), QString::number(s.biensVacants), QStringLiteral("lock_open"), fc.lowRate, nullptr,
                           compact),
        new ImmoMetricCard(state_->impayesTitre(), state_->impayesMontant(),
                           QStringLiteral("warning"), fc.urgent, nullptr, compact),
    };
    if (QLabel* owed = static_cast<ImmoMetricCard*>(cards.back())->valueLabel()) owed->setWordWrap(true);
    // An amount longer than its card goes on two lines rather than be cut; a label wraps at its
    // words, and its longest word keeps its room.
    if (QLabel* money = static_cast<ImmoMetricCard*>(cards.front())->valueLabel()) money->setWordWrap(true);
    for (QWidget* card : cards)
        if (auto* label = card->findChild<QLabel*>(QStringLiteral("immoMetricLabel"))) {
            // Finds the widest single word so that wrapping cannot squeeze the label below it.
            // Words 40 and 52 pixels wide give a minimum of 56, the 4 being a small reserve; the
            // text may then take two lines but no word is cut.
            int longest = 0;
            for (const QString& word : label->text().split(QLatin1Char(' ')))
                longest = std::max(longest, label->fontMetrics().horizontalAdvance(word));
            label->setMinimumWidth(longest + 4);
        }
    const QStringList names{"immoStatRevenus", "immoStatOccupation", "immoStatVacantes", "immoStatImpayes"};
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("immoDashboardStats"));
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    const int gap = layout_ == Layout::mobile ? 10 : wide ? 10 : narrowFigures() ? 2 : 12;
    g->setHorizontalSpacing(gap);
    g->setVerticalSpacing(gap);
    // The index turns into a cell by division and remainder. The third card, index 2, goes to row
    // 1, column 0 with two per row on mobile, and to row 0, column 2 with four per row.
    const int perRow = layout_ == Layout::mobile ? 2 : 4;
    for (int i = 0; i < cards.size(); ++i) {
        cards[i]->setObjectName(names[i]);
        g->addWidget(cards[i], i / perRow, i % perRow);
    }
    // Equal stretch shares the width evenly among the columns, as far as the minimum widths of the
    // cards allow.
    for (int c = 0; c < perRow; ++c) g->setColumnStretch(c, 1);
    stats_->addWidget(grid);
}

// The title and the year list are updated even while the revenue loads, so the year just chosen
// shows at once above the spinner.
void ImmobilierDashboardPage::fillChart() {
    chartTitle_->setText(trParams(QStringLiteral("immo_revenus_annee"), {{QStringLiteral("year"), QString::number(state_->selectedYear())}}));
    {
        // Clearing and refilling moves the current index several times; the blocker keeps these
        // passing values from being signalled as changes.
        const QSignalBlocker quiet(years_);
        years_->clear();
        for (int y : state_->yearChoices()) years_->addItem(QString::number(y), y);
        int at = years_->findData(state_->selectedYear());
        // The selected year may be absent from the choices. With 2024 and 2023 offered and 2021
        // selected, 2021 is appended as the third item and chosen at index 2; without this the
        // index would be -1 and the box would show no year.
        if (at < 0) {
            years_->addItem(QString::number(state_->selectedYear()), state_->selectedYear());
            at = years_->count() - 1;
        }
        years_->setCurrentIndex(at);
    }
    if (state_->loadingChart()) {
        // The chart keeps its former values behind the spinner until the new ones are set.
        chartStack_->setCurrentIndex(0);
        return;
    }
    chart_->setRevenus(state_->revenus());
    chartStack_->setCurrentIndex(1);
}

// The stretches serve the sidebar, whose list is as tall as its card: one at the end keeps tiles
// at the top, and one on each side centres the empty message. The preview takes the height of its
// content and needs none.
void ImmobilierDashboardPage::fillAlerts() {
    clearLayout(alerts_);
    const bool sidebar = layout_ == Layout::wide;
    if (state_->loadingAlerts()) {
        alerts_->addWidget(immoDashSpinner(QStringLiteral("immoAlertsLoading"), 0));
        if (sidebar) alerts_->addStretch(1);
        return;
    }
    if (state_->alerts().empty()) {
        if (sidebar) alerts_->addStretch(1);
        QWidget* empty = ImmoKit::emptyState(QStringLiteral("check_circle"), T("immo_aucune_alerte"),
                                             T("immo_tout_a_jour_moment"));
        empty->setObjectName(QStringLiteral("immoAlertsEmpty"));
        alerts_->addWidget(empty);
        if (sidebar) alerts_->addStretch(1);
        return;
    }
    // The full list decides whether the empty message shows, while the tiles come from the
    // selection the state makes for each form. Each callback holds its own copy of the alert,
    // because it can run long after this loop and after the state has replaced its list.
    for (const AlerteImmobiliere& a : sidebar ? state_->sidebarAlerts() : state_->previewAlerts())
        alerts_->addWidget(new ImmoAlertTile(a.title, a.message, a.priority, [this, a] { openAlert(a); }, nullptr, sidebar));
    if (sidebar) alerts_->addStretch(1);
}

// Called at each opening of the menu, so the entries and badges are those of that moment; a drawer
// already open does not get later counts from here. Titles and subtitles pass through the
// translation here, whereas the bar and the quick access show theirs as the state gives them.
std::vector<RhModuleMenuItem> ImmobilierDashboardPage::moduleMenuItems() {
    std::vector<RhModuleMenuItem> out;
    for (const ImmoDashboardEntry& e : state_->menuEntries()) {
        const ImmoDashboardTarget target = e.target;
        out.push_back(RhModuleMenuItem{immoDashTr(e.title), immoDashTr(e.subtitle), immoDashIcon(target), immoDashMenuColour(target),
                                       [this, target] { openTarget(target); }, e.badge});
    }
    return out;
}

RhDashboardEndDrawer* ImmobilierDashboardPage::openMenu() {
    return RhDashboardEndDrawer::openOver(this, state_->shop().nom, moduleMenuItems(), immoDashTr(QStringLiteral("immo_modules")));
}

// Looks the drawer up on the page instead of storing a pointer, which would have to be reset
// whenever the drawer closes.
RhDashboardEndDrawer* ImmobilierDashboardPage::menu() const { return RhDashboardEndDrawer::openOn(this); }

// Shared by the refresh button and the pull gesture. The load runs detached and its result comes
// back through the state's signals; an exception that escapes it is logged.
void ImmobilierDashboardPage::reload() { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("real-estate dashboard"))); }

void ImmobilierDashboardPage::openTarget(ImmoDashboardTarget target) {
    // Checked again although the controls are built according to the rights: those were read at
    // the last relayout, and alerts or the buildings strip can ask for a target without checking
    // first.
    if (!state_->mayOpen(target)) return;
    const Boutique& shop = state_->shop();
    switch (target) {
    case ImmoDashboardTarget::biens: nav_.pushPage(ImmoBiensPageArgs{shop, FiltreBiensType::tous}); break;
    case ImmoDashboardTarget::immeubles: nav_.pushPage(ImmoBiensPageArgs{shop, FiltreBiensType::immeubles}); break;
    case ImmoDashboardTarget::acteurs: nav_.pushPage(ImmoActeursPageArgs{shop}); break;
    case ImmoDashboardTarget::contrats: nav_.pushPage(ImmoContratsPageArgs{shop}); break;
    case ImmoDashboardTarget::transactions: nav_.pushPage(ImmoTransactionsPageArgs{shop}); break;
    case ImmoDashboardTarget::alertes: nav_.pushPage(ImmoAlertesPageArgs{shop}); break;
    case ImmoDashboardTarget::calendrier: nav_.pushPage(ImmoCalendrierPageArgs{shop}); break;
    }
}

// An alert for which the state names no target does nothing when tapped, and a named one still has
// to pass the right checked in openTarget().
void ImmobilierDashboardPage::openAlert(const AlerteImmobiliere& alerte) {
    if (const std::optional<ImmoDashboardTarget> t = ImmobilierDashboardState::targetOf(alerte)) openTarget(*t);
}

void ImmobilierDashboardPage::openInvoiceSettings() {
    if (!state_->canEditInvoiceSettings()) return;
    // The sheet answers the shop as saved; the dashboard shows nothing of it.
    runInBackground([](Navigator& nav, ImmoFactureSettingsScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<ImmoFactureSettingsScreen>(std::move(args));
        co_await opening;
    }(nav_, ImmoFactureSettingsScreen::Args{state_->shop()}));
}

// Reached from the state's signal and from the buildings strip. Errors that arrive while a dialog
// is open are dropped, not queued, so several failing queries do not stack dialogs on one another.
void ImmobilierDashboardPage::showIndexErrors(std::vector<std::exception_ptr> errors) {
    // A page that is gone has no state left to ask; one not shown yet shows the dialog over it.
    if (indexDialogOpen_ || errors.empty()) return;
    // Set before the coroutine starts, because it runs at once up to its first suspension and a
    // second call must already find the flag raised.
    indexDialogOpen_ = true;
    QPointer<ImmobilierDashboardPage> self(this);
    runInBackground([](QPointer<ImmobilierDashboardPage> page, std::vector<std::exception_ptr> list) -> QCoro::Task<void> {
        auto showing = showIndexErrorsDialog(page, std::move(list));
        co_await showing;
        // The page may be destroyed while the dialog is open. The guarded pointer is then null and
        // the flag, gone with the page, is not written.
        if (page) page->indexDialogOpen_ = false;
    }(self, std::move(errors)));
}

// The message lies over the body and leaves the figures as they are, so a failed load does not
// clear what is already shown.
void ImmobilierDashboardPage::showFailure(const QString& text) { snacks_->showSnackBar(text); }
