/*
 * Builds the landing page once, then keeps it in step with the page state's signals and with its
 * own width. The constructor creates the state, the frame and the content, connects the signals,
 * lays out and starts the state last. Changes of shops or figures end in redraw(), which picks one
 * page of each stack from what the state holds at that moment. A resize or a show ends in
 * applyLayout(), which calls redraw() just when the layout differs, and then places the floating
 * refresh button and keeps room for it.
 */
#include "dashboard/ui/dashbord_page.h"

#include "dashboard/ui/day_chart.h"
#include "dashboard/ui/dashbord_top_card.h"
#include "dashboard/ui/month_chart.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "notifications/ui/notification_bell.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "shell/ui/module_page_frame.h"
#include "ui/app_bar_logo.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

// Indexes into salesStack_, in the order buildSalesPanel() adds its pages. A page inserted there
// without a value here would shift what redraw() shows.
enum SalesPage { salesInvitation, salesNothing, salesLoading, salesCard };

constexpr int bodyMargin = 16;
// Like bodyMargin, it also enters the sum in reserveFabRoom(), as space already free to the right
// of the year chart.
constexpr int cardMargin = 14;
// Where the refresh button floats: off the page's right edge, and above the bottom bar (or the
// page's foot) as every button of its kind.
constexpr int fabMargin = 24;
constexpr int fabAboveBar = 16;
constexpr int fabClearance = 8;
// Shared by weekStack_ and monthStack_: both are filled in this order, which lets one lambda in
// redraw() serve the two.
enum ChartPage { chartNothing, chartLoading, chartShown };

QWidget* panel(QWidget* parent, const char* name) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(w, "dashboardPanel");
    return w;
}

// Comes without a parent, as the stack it is added to takes ownership. Each stack needs its own,
// since a widget has one parent.
QWidget* spinnerPage() {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->addWidget(new Spinner(32, 3, Theme::brand), 0, Qt::AlignCenter);
    return w;
}

// Upper-cases the translated text, not the key, which must reach the lookup unchanged.
QLabel* heading(const QString& key, QWidget* parent) {
    auto* l = new QLabel(::tr(key).toUpper(), parent);
    l->setTextFormat(Qt::PlainText);
    Theme::setText(l, 18, 700, Theme::Tone::ink);
    return l;
}

QString whole(qint64 v) { return QString::number(v); }

}  // namespace

DashbordPage::DashbordPage(Navigator& nav, DashboardSources sources, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), form_(std::make_unique<FormState>()), toasts_(toasts) {
    setObjectName(QStringLiteral("dashboardPage"));
    // `sources` is moved away here, so everything below asks state_. The state is a child of the
    // page and goes with it.
    state_ = new DashbordPageState(nav, std::move(sources), this);

    ModulePageSetup setup;
    setup.title = ::tr(QStringLiteral("dashboard"));
    setup.withDrawer = true;
    setup.bottomBarFor = [](const QSize& window) { return DashboardLayout::forWidth(window.width()).bottomBar; };
    // The content is built before frame_ is assigned, so the build methods must not touch frame_.
    // They can use state_, which buildSalesPanel() asks about the right to see expenses.
    frame_ = new ModulePageFrame(nav, setup, buildDashboardContent(), this);
    frame_->setTitleWidget(new AppBarLogo(40));
    userName_ = new QLabel(state_->userName());
    userName_->setObjectName(QStringLiteral("dashboardUserName"));
    userName_->setTextFormat(Qt::PlainText);
    Theme::setText(userName_, 20, 600, Theme::Tone::onBrand);
    frame_->addBarWidget(userName_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    refresh_ = ModulePageUi::fab(QString(), [this] { runInBackground(state_->refresh(), logBackgroundFailure(QStringLiteral("dashboard refresh"))); },
                                 QStringLiteral("refresh"));
    refresh_->setObjectName(QStringLiteral("refreshButton"));
    refresh_->setToolTip(::tr(QStringLiteral("refresh")));
    // A child of the page but in no layout, so that it floats over the frame; applyLayout() has to
    // place it by hand.
    refresh_->setParent(this);

    connect(state_, &DashbordPageState::shopsChanged, this, [this] {
        rebuildPicker();
        frame_->setShop(state_->boutique());
        // A bell is made for one shop, so a change of shop replaces it. bell_ is a QPointer:
        // deleting it while null does nothing, and it reads null afterwards if the new state has
        // no notifications.
        delete bell_.data();
        if (BoutiqueNotificationService* notifications = state_->notifications()) {
            bell_ = new NotificationBell(*notifications, state_->boutique());
            frame_->addBarWidget(bell_);
        }
        redraw();
    });
    connect(state_, &DashbordPageState::figuresChanged, this, &DashbordPage::redraw);
    // The expenses have a signal of their own and touch the card alone, without a full redraw.
    connect(&state_->expenses(), &DashboardExpenseFigure::changed, this,
            [this] { topCard_->setExpenses(state_->expenses().total()); });
    connect(state_, &DashbordPageState::customerDisplayFailed, this, [this] {
        MakeForm::errorMessage(toasts_, ::tr(QStringLiteral("customer_display_window_failed")), ::tr(QStringLiteral("customer_display_menu")));
    });
    // No shop is passed yet; the shopsChanged handler above swaps this bell for one that has it.
    if (BoutiqueNotificationService* notifications = state_->notifications()) {
        bell_ = new NotificationBell(*notifications, std::nullopt);
        frame_->addBarWidget(bell_);
    }
    // The first pass fills the page from the state as it stands. start() follows, once all widgets
    // and connections exist, so that a signal it sends at once finds them ready.
    applyLayout();
    state_->start();
}

// Defined here because the header merely declares FormState, and unique_ptr needs the complete
// type to delete it.
DashbordPage::~DashbordPage() = default;

QWidget* DashbordPage::buildDashboardContent() {
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("dashboardScroll"));
    // The body follows the viewport's size, which is what lets its stretches share out the
    // window's height when nothing scrolls.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("dashboardBody"));
    body->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(body, "page");
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(bodyMargin, bodyMargin, bodyMargin, bodyMargin);
    v->setSpacing(16);
    title_ = new QLabel(body);
    title_->setObjectName(QStringLiteral("dashboardTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    v->addWidget(title_);
    topRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    topRow_->setSpacing(16);
    salesPanel_ = buildSalesPanel();
    weekPanel_ = buildWeekPanel();
    // Side by side, the panels share the width 1 to 2: 900 free pixels become 300 and 600, minimum
    // widths permitting.
    topRow_->addWidget(salesPanel_, 1);
    topRow_->addWidget(weekPanel_, 2);
    v->addLayout(topRow_);
    monthCard_ = monthChartCard();
    v->addWidget(monthCard_, 1);
    // What a scrolled body has left over goes below the cards.
    v->addStretch(0);
    // applyLayout() reaches the final stretch as the last item of this layout, so new widgets must
    // be added ahead of it.
    bodyLayout_ = v;
    scroll_->setWidget(body);
    return scroll_;
}

QWidget* DashbordPage::buildSalesPanel() {
    QWidget* p = panel(this, "salesPanel");
    p->setFixedHeight(300);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(14, 14, 14, 14);
    salesStack_ = new QStackedWidget(p);
    auto* invite = new QWidget;
    invite->setObjectName(QStringLiteral("createShopInvitation"));
    auto* il = new QVBoxLayout(invite);
    il->addStretch(1);
    auto* none = new QLabel(::tr(QStringLiteral("no_point_of_sale")), invite);
    none->setAlignment(Qt::AlignCenter);
    none->setWordWrap(true);
    Theme::setText(none, 16, 700, Theme::Tone::ink);
    auto* hint = new QLabel(::tr(QStringLiteral("create_point_of_sale_hint")), invite);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    Theme::setText(hint, 14, 400, Theme::Tone::slate);
    auto* create = new QPushButton(::tr(QStringLiteral("create_point_of_sale")), invite);
    create->setObjectName(QStringLiteral("createShopButton"));
    create->setMinimumHeight(44);
    create->setCursor(Qt::PointingHandCursor);
    Theme::setLook(create, "solid");
    Theme::setTone(create, Theme::Tone::brand);
    connect(create, &QPushButton::clicked, this,
            [this] { runInBackground(state_->createShop(), logBackgroundFailure(QStringLiteral("shops page"))); });
    il->addWidget(none);
    il->addWidget(hint);
    il->addWidget(create, 0, Qt::AlignCenter);
    il->addStretch(1);
    salesStack_->addWidget(invite);
    salesStack_->addWidget(new QWidget);
    salesStack_->addWidget(spinnerPage());
    DashbordTopCard::Links links;
    links.sales = [this] { state_->openSales(); };
    // Without the right the callback stays empty, and the card then leaves out the expenses. The
    // right is read once, while building: a later change does not reach this card.
    if (state_->mayViewExpenses()) links.expenses = [this] { state_->openExpenses(); };
    topCard_ = new DashbordTopCard(links);
    salesStack_->addWidget(topCard_);
    l->addWidget(salesStack_);
    return p;
}

QWidget* DashbordPage::buildWeekPanel() {
    QWidget* p = panel(this, "weekPanel");
    p->setFixedHeight(300);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(14, 14, 14, 8);
    weekHeader_ = new QBoxLayout(QBoxLayout::LeftToRight);
    weekHeader_->setSpacing(12);
    QLabel* weekTitle = heading(QStringLiteral("sales_by_week"), p);
    weekTitle->setWordWrap(true);
    weekHeader_->addWidget(weekTitle, 1);
    // A lasting place for the picker: rebuildPicker() swaps the field inside it, while the
    // header's order and the slot's minimum width stay.
    pickerSlot_ = new QWidget(p);
    pickerSlot_->setObjectName(QStringLiteral("shopPickerSlot"));
    auto* sl = new QVBoxLayout(pickerSlot_);
    sl->setContentsMargins(0, 0, 0, 0);
    weekHeader_->addWidget(pickerSlot_);
    l->addLayout(weekHeader_);
    weekStack_ = new QStackedWidget(p);
    weekStack_->addWidget(new QWidget);
    weekStack_->addWidget(spinnerPage());
    dayChart_ = new DayChart;
    weekStack_->addWidget(dayChart_);
    l->addWidget(weekStack_, 1);
    return p;
}

QWidget* DashbordPage::monthChartCard() {
    QWidget* p = panel(this, "monthCard");
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(cardMargin, cardMargin, cardMargin, 8);
    l->addWidget(heading(QStringLiteral("sales_by_month"), p));
    monthStack_ = new QStackedWidget(p);
    monthStack_->addWidget(new QWidget);
    monthStack_->addWidget(spinnerPage());
    monthChart_ = new MonthChart;
    monthStack_->addWidget(monthChart_);
    // The chart has a row of its own so that reserveFabRoom() can narrow it without narrowing the
    // heading above.
    monthRow_ = new QHBoxLayout;
    monthRow_->setContentsMargins(0, 0, 0, 0);
    monthRow_->addWidget(monthStack_, 1);
    l->addLayout(monthRow_, 1);
    p->setMinimumHeight(200);
    return p;
}

void DashbordPage::rebuildPicker() {
    // Made afresh at every change, so that it always shows the current choice. The change may
    // come from the picker itself: it and its form go once its signal is over.
    if (picker_) {
        // Hidden at once, because deletion waits for the event loop and the old field would show
        // beside the new one until then.
        picker_->hide();
        picker_->deleteLater();
    }
    // release() gives the form up without deleting it. Assigning the new form directly would
    // destroy the old one on the spot, possibly inside its own signal.
    if (form_) form_.release()->deleteLater();
    form_ = std::make_unique<FormState>();
    QList<MakeForm::ComboItem> items;
    for (const Boutique& b : state_->boutiques()) items.append({b.id, b.nom.toUpper()});
    MakeForm::ComboOptions o;
    if (state_->boutique()) o.initialValue = state_->boutique()->id;
    o.padding = QMargins(0, 0, 0, 0);
    o.onChanged = [this](const QVariant& v) {
        // Drops an invalid value and the shop already in use: with "a" in use, choosing "a" ends
        // here, while "b" goes on to selectShop().
        if (!v.isValid() || (state_->boutique() && state_->boutique()->id == v.toString())) return;
        runInBackground(state_->selectShop(v.toString()), logBackgroundFailure(QStringLiteral("dashboard shop")));
    };
    picker_ = MakeForm::comboBox(*form_, ::tr(QStringLiteral("shop_in_use")), items, QStringLiteral("boutique"), o);
    picker_->setObjectName(QStringLiteral("shopPicker"));
    pickerSlot_->layout()->addWidget(picker_);
}

// Rewrites the visible content from state_ and keeps no record of what was shown, so it can be
// repeated freely once the widgets are built.
void DashbordPage::redraw() {
    title_->setText(state_->title());
    // The size comes from layout_, which is why applyLayout() stores the new layout before it
    // calls redraw().
    Theme::setText(title_, layout_.titleSize, 700, Theme::Tone::ink);
    salesPanel_->setVisible(state_->maySeeSales());
    const auto& shop = state_->boutique();
    if (!shop) {
        // No shop is chosen: an empty list brings the invitation to create one, while a list
        // without a choice leaves the panel blank.
        salesStack_->setCurrentIndex(state_->boutiques().empty() ? salesInvitation : salesNothing);
    } else if (state_->loadingSummary()) {
        salesStack_->setCurrentIndex(salesLoading);
    } else {
        topCard_->setShop(*shop);
        // A summary missing once loading is over counts as a default one, which replaces the
        // amounts left from an earlier shop.
        const SalesSummary s = state_->summary().value_or(SalesSummary{});
        topCard_->setFigures(whole(s.totalVentes), whole(s.totalCredits), whole(s.totalRemises));
        topCard_->setExpenses(state_->expenses().total());
        // The stack turns to the card after its setters have run, so the card appears with the new
        // shop's currency and amounts together.
        salesStack_->setCurrentIndex(salesCard);
    }
    // The order of the tests matters: loading comes before data, so a reload shows the spinner
    // even when older counts are still held. A finished load without counts leaves a blank page.
    const auto chartPage = [&](bool loading, bool has) {
        if (!shop) return chartNothing;
        if (loading) return chartLoading;
        return has ? chartShown : chartNothing;
    };
    weekStack_->setCurrentIndex(chartPage(state_->loadingWeek(), state_->week().has_value()));
    // With no counts the chart keeps its former bars, but they stay out of sight: chartPage()
    // answers chartShown just when there is a value.
    if (state_->week()) dayChart_->setCounts(*state_->week());
    monthStack_->setCurrentIndex(chartPage(state_->loadingYear(), state_->year().has_value()));
    if (state_->year()) monthChart_->setCounts(*state_->year());
}

// Directions, scroll policies and stretches change with the layout alone and are skipped while it
// stays the same. The name's width and the button's place depend on exact pixels, so they are set
// at each call.
void DashbordPage::applyLayout() {
    // A page without a width yet is laid out as if it were 1280 wide.
    const DashboardLayout next = DashboardLayout::forWidth(width() > 0 ? width() : 1280);
    // A default layout_ could equal the first result, and the comparison alone would then skip the
    // first pass; laidOut_ forces it.
    const bool changed = !laidOut_ || !(next == layout_);
    layout_ = next;
    laidOut_ = true;
    if (changed) {
        frame_->setSidebar(layout_.sidebar);
        userName_->setVisible(layout_.userName);
        userName_->setMaximumWidth(std::max(80, width() / 4));
        scroll_->setVerticalScrollBarPolicy(layout_.scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        topRow_->setDirection(layout_.stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        weekHeader_->setDirection(layout_.stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // The field keeps its own height with its label above; beside the heading it keeps a width.
        pickerSlot_->setMinimumWidth(layout_.stacked ? 0 : 180);
        monthCard_->setVisible(layout_.monthChart);
        // The card and the final stretch trade roles: fitted to the window they get 1 and 0, so
        // the chart takes the spare height; scrolling they get 0 and 1, so the space goes below
        // the card.
        bodyLayout_->setStretch(bodyLayout_->indexOf(monthCard_), layout_.scrolls ? 0 : 1);
        bodyLayout_->setStretch(bodyLayout_->count() - 1, layout_.scrolls ? 1 : 0);
        if (layout_.monthChartHeight > 0) monthCard_->setFixedHeight(layout_.monthChartHeight);
        else {
            // setFixedHeight() sets both minimum and maximum. Leaving such a layout must reset
            // both, or the card would keep its old height.
            monthCard_->setMinimumHeight(200);
            monthCard_->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        redraw();
    }
    // A quarter of the page but at least 80: a width of 1200 gives 300, and 240 gives 80 instead
    // of 60.
    userName_->setMaximumWidth(std::max(80, width() / 4));
    ModulePageUi::placeFabAboveBar(refresh_, frame_->bottomBar(), false);
    // Keeps the height chosen by the call above and sets the horizontal place: on a page 1000
    // wide, a button 56 wide starts at 1000 - 56 - 24 = 920.
    refresh_->move(width() - refresh_->width() - fabMargin, refresh_->y());
    reserveFabRoom();
}

// The refresh button floats over the body's lower right corner: room is kept for it so that it
// covers nothing. A scrolled body ends below its cards with the button's height; a body fitted
// to the window keeps its height for the year chart, which stops short of the button instead.
void DashbordPage::reserveFabRoom() {
    // For a button 56 high, a scrolled body ends with 56 + 16 + 8 = 80 free pixels.
    const int below = layout_.scrolls ? refresh_->height() + fabAboveBar + fabClearance : bodyMargin;
    const QMargins m = bodyLayout_->contentsMargins();
    // Written on a difference alone, since new margins make the layout compute again and this runs
    // at each resize.
    if (m.bottom() != below) bodyLayout_->setContentsMargins(m.left(), m.top(), m.right(), below);
    // The button's reach from the page's edge, less the two margins already there: a width of 56
    // gives 56 + 24 + 8 - 16 - 14 = 58. A very narrow button would make this negative, hence the
    // floor of 0.
    const int beside = layout_.scrolls ? 0 : std::max(0, refresh_->width() + fabMargin + fabClearance - bodyMargin - cardMargin);
    if (monthRow_->contentsMargins().right() != beside) monthRow_->setContentsMargins(0, 0, beside, 0);
}

void DashbordPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

// The bar and the button may measure differently once shown, even if the page's own size stays the
// same, so the placing is done again.
void DashbordPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyLayout();
}
