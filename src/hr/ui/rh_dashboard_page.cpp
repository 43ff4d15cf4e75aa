/*
 * Shows a shop's HR dashboard and leads from it to the other HR pages. The state object holds the
 * data and the permissions; whenever it reports a change, the scrolled column is cleared and built
 * again from it. Taps on chips, alerts and menu entries end in page pushes, form openings or
 * background tasks, whose error texts come back as a snack bar. The bar and the floating button
 * are made once in the constructor and afterwards only shown, hidden or moved to suit the width.
 * Without a company, a banner replaces the column.
 */
#include "hr/ui/rh_dashboard_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/money.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "hr/bulletin_template_picker_screen.h"
#include "hr/employer_form_screen.h"
#include "hr/rh_stats_keys.h"
#include "hr/ui/hr_routes.h"
#include "hr/ui/rh_accents.h"
#include "hr/ui/rh_alert_item.h"
#include "hr/ui/rh_missing_entreprise_banner.h"
#include "pdf/pdf_printing.h"
#include "session/api_service.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "shell/ui/module_page_frame.h"
#include "ui/clear_layout.h"
#include "ui/flow_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/line_clamp_label.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/pos_mobile_list_ui.h"
#include "ui/pull_to_refresh.h"
#include "hr/ui/rh_dashboard_end_drawer.h"
#include "ui/snack_bar_area.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"
#include "ui/theme_tokens.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString rhdpTr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// The payroll state's wait dialog; its failures come back to the page, which says them.
class RhdpWait : public ApiFeedback {
public:
    void showWait() override { MakeForm::waitWidget(true); }
    void closeWait() override { MakeForm::waitWidget(false); }
    void showError(const QString&, const QString&) override {}
};

// The module's icon on the brand gradient.
class RhdpMark : public QWidget {
public:
    explicit RhdpMark(QWidget* parent) : QWidget(parent) {
        setFixedSize(52, 52);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(Icons::label(QStringLiteral("badge"), Theme::onBrand, 28, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Paint::brandGradient(p, rect(), 14, Theme::brand, Theme::brandDark);
    }
};

// Word wrap lets a long translation break into lines instead of forcing the page wider.
QLabel* rhdpHeading(const QString& text, QWidget* parent) {
    QLabel* l = HeadingKit::label(text, HeadingKit::heading(18), parent);
    l->setWordWrap(true);
    return l;
}

// One indicator: its icon in the accent, the value, the label.
QWidget* rhdpFigure(const QString& name, const QColor& accent, const QString& icon, const QString& label, const QString& value,
                    int valueSize) {
    // The card has no parent yet; the grid of buildStats takes it over.
    auto* card = new Card;
    card->setObjectName(name);
    card->setBorderColor(Theme::figureColours().outline);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(Card::shadowMargins() + QMargins(12, 12, 12, 12));
    v->setSpacing(6);
    v->addWidget(Icons::label(icon, accent, 22, card), 0, Qt::AlignLeft);
    auto* figure = new QLabel(value, card);
    figure->setObjectName(QStringLiteral("rhStatValue"));
    figure->setWordWrap(true);
    figure->setFont(Theme::font(valueSize, 800));
    Theme::setTextColor(figure, accent);
    v->addWidget(figure);
    auto* l = new QLabel(label, card);
    l->setObjectName(QStringLiteral("rhStatLabel"));
    l->setWordWrap(true);
    Theme::setText(l, 12, 600, Theme::Tone::slate);
    v->addWidget(l);
    return card;
}

// A quick action: a tappable pill with its icon and label in its accent.
class RhdpChip : public QWidget {
public:
    RhdpChip(const QColor& accent, const QString& icon, const QString& label, std::function<void()> onTap)
        : accent_(accent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(12, 8, 16, 8);
        h->setSpacing(8);
        h->addWidget(Icons::label(icon, accent, 18, this));
        auto* text = new QLabel(label, this);
        text->setFont(Theme::font(13, 700));
        Theme::setTextColor(text, accent);
        h->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::alpha(accent_, 0.35), 1));
        p.setBrush(Theme::alpha(accent_, pressed_ ? 0.2 : 0.1));
        // The half pixel on each side keeps the one-pixel outline inside the widget. A chip of 100
        // by 34 draws a shape of 99 by 33 with a radius of 16.5.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // A press of another button leaves the flag false, so its release does nothing.
        pressed_ = e->button() == Qt::LeftButton;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The tap is decided before the flag is cleared. Dragging off the chip and letting go
        // there cancels it.
        const bool tap = pressed_ && rect().contains(e->position().toPoint());
        pressed_ = false;
        update();
        // The callback comes last, after the chip has gone back to its normal look, because it may
        // open a page or start a task.
        if (tap && onTap_) onTap_();
    }

private:
    QColor accent_;
    std::function<void()> onTap_;
    bool pressed_ = false;
};

QWidget* rhdpChip(const QString& name, const QColor& accent, const QString& icon, const QString& label,
                  std::function<void()> onTap) {
    auto* chip = new RhdpChip(accent, icon, label, std::move(onTap));
    chip->setObjectName(name);
    return chip;
}
}  // namespace

// The order matters. The feedback object is made in the initialiser list because the state's
// sources refer to it; the state comes next because the company, the shop and the permissions read
// below come from it; the frame and the overflow menu must exist before fitBar(). The change
// signal is connected before the first rebuild(), which draws whatever the state holds at that
// moment.
RhDashboardPage::RhDashboardPage(HrUiSources sources, Boutique shop, bool withDrawer, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav), feedback_(std::make_unique<RhdpWait>()) {
    setObjectName(QStringLiteral("RhDashboardPage"));
    RhDashboardSources ds{sources.hr, *feedback_, [](QByteArray bytes, QString name) { return DorvikPrinting::sharePdf(std::move(bytes), std::move(name)); }};
    state_ = new RhDashboardState(std::move(ds), std::move(shop), this);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    // Without a company, scroll_ and column_ are not set here; rebuild() and resizeEvent() test
    // column_ for that reason.
    if (!state_->entrepriseId()) {
        auto* holder = new QWidget(body);
        auto* hl = new QVBoxLayout(holder);
        hl->setContentsMargins(16, 12, 16, 12);
        hl->addWidget(new RhMissingEntrepriseBanner(holder));
        hl->addStretch(1);
        bodyLayout->addWidget(holder, 1);
    } else {
        scroll_ = new QScrollArea(body);
        scroll_->setObjectName(QStringLiteral("rhDashboardScroll"));
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* inner = new QWidget;
        inner->setObjectName(QStringLiteral("rhDashboardColumn"));
        column_ = new QVBoxLayout(inner);
        column_->setSpacing(12);
        scroll_->setWidget(inner);
        bodyLayout->addWidget(scroll_, 1);
        connect(PullToRefresh::attach(scroll_), &PullToRefresh::pulled, this, &RhDashboardPage::reload);
    }
    // The snack bar area wraps the body in both cases, and the frame then wraps the area, so
    // messages can be shown with or without a company.
    snacks_ = new SnackBarArea(body, sources.hr.clock);

    ModulePageSetup setup;
    setup.title = rhdpTr("rh_dashboard_title");
    setup.shop = state_->shop();
    setup.withDrawer = withDrawer;
    frame_ = new ModulePageFrame(nav, setup, snacks_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    // This button is not put in wideActions_, so the menu stays directly reachable on a phone too.
    frame_->addBarAction(QStringLiteral("menu_open"), QStringLiteral("rhDashboardMenu"), rhdpTr("rh_open_menu"), [this] { openMenu(); });
    QList<PosMobileListUi::MenuEntry> folded;
    // The layouts entry goes both in the bar and in the folded list, or in neither, so the two
    // offer the same actions at any width.
    if (state_->canChooseLayout()) {
        wideActions_ << frame_->addBarAction(QStringLiteral("layers"), QStringLiteral("rhDashboardLayouts"), rhdpTr("bulletin_templates"),
                                             [this] { chooseLayout(); });
        folded << PosMobileListUi::MenuEntry{QStringLiteral("layers"), rhdpTr("bulletin_templates"), [this] { chooseLayout(); }};
    }
    wideActions_ << frame_->addBarAction(QStringLiteral("file_download"), QStringLiteral("rhDashboardExport"), rhdpTr("rh_export_iso"),
                                         [this] { exportIso(); });
    wideActions_ << frame_->addBarAction(QStringLiteral("refresh"), QStringLiteral("rhDashboardReload"), QString(), [this] { reload(); });
    // A phone's bar keeps room for the title: the export, the layouts and the reload fold into one menu.
    folded << PosMobileListUi::MenuEntry{QStringLiteral("file_download"), rhdpTr("rh_export_iso"), [this] { exportIso(); }}
           << PosMobileListUi::MenuEntry{QStringLiteral("refresh"), rhdpTr("refresh"), [this] { reload(); }};
    // The overflow menu is made at any width; fitBar() shows either it or the wide buttons, never
    // both.
    overflow_ = PosMobileListUi::appBarOverflowMenu(folded);
    overflow_->setObjectName(QStringLiteral("rhDashboardOverflow"));
    frame_->addBarWidget(overflow_);
    fitBar();
    if (state_->canAddEmployee()) {
        fab_ = ModulePageUi::fab(rhdpTr("add_employee_btn"), [this] { addEmployee(); }, QStringLiteral("person_add"));
        // The button is a child of the page, not of the scrolled column, so it keeps its place
        // while the column scrolls and survives each rebuild().
        fab_->setParent(this);
        fab_->setObjectName(QStringLiteral("rhDashboardAdd"));
    }
    connect(state_, &RhDashboardState::changed, this, &RhDashboardPage::rebuild);
    rebuild();
}

RhDashboardPage::~RhDashboardPage() = default;

// Replaces the whole column from the state. It runs on each change of the state and when a resize
// crosses kOneRowWidth. Pointers to widgets of the column must not be kept across a call, since
// the old ones are cleared away here.
void RhDashboardPage::rebuild() {
    if (!column_) return;
    // Remembers which arrangement was built: buildStats() reads it below, and resizeEvent()
    // compares it with the new width.
    oneRow_ = width() >= kOneRowWidth;
    clearLayout(column_);
    column_->setContentsMargins(Theme::pagePadding(width()));
    column_->addWidget(buildHeader());
    column_->addWidget(buildStats());
    // The alerts do not depend on the load error, so they can stand under a failed load's message.
    if (!state_->alerts().empty()) column_->addWidget(buildAlerts());
    column_->addWidget(buildQuickActions());
    // With no module there is no hint, and the null result is not added.
    if (QWidget* hint = buildModulesHint(int(state_->modules().size()))) column_->addWidget(hint);
    // Room under the last card for the floating button.
    column_->addSpacing(fab_ ? 72 : 0);
    column_->addStretch(1);
}

QWidget* RhDashboardPage::buildHeader() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("rhDashboardHeader"));
    auto* h = new QHBoxLayout(card);
    h->setContentsMargins(Card::shadowMargins() + QMargins(14, 14, 14, 14));
    h->setSpacing(14);
    h->addWidget(new RhdpMark(card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(rhdpHeading(rhdpTr("hr_module"), card));
    auto* shopName = new QLabel(state_->shop().nom, card);
    shopName->setObjectName(QStringLiteral("rhDashboardShop"));
    shopName->setWordWrap(true);
    Theme::setText(shopName, 14, 700, Theme::Tone::brand);
    texts->addWidget(shopName);
    auto* sub = new QLabel(rhdpTr("hr_dashboard_subtitle"), card);
    sub->setWordWrap(true);
    Theme::setText(sub, 13, 500, Theme::Tone::slate);
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    return card;
}

// Gives one of three contents in a fixed order: the error with its retry button, the spinner, or
// the four figures. The error is tested first, so it wins over the spinner while a message is set.
// The stats are dereferenced only after both tests, when they are known to be there.
QWidget* RhDashboardPage::buildStats() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("rhDashboardStats"));
    if (!state_->loadError().isEmpty()) {
        // The load failed: why, and the way to try again; the alerts below are the last good ones.
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 8, 0, 8);
        v->setSpacing(8);
        v->addWidget(Icons::label(QStringLiteral("error_outline"), Theme::errorRed, 32, box), 0, Qt::AlignHCenter);
        auto* title = new QLabel(rhdpTr("rh_dashboard_load_failed"), box);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        Theme::setText(title, 15, 700, Theme::Tone::ink);
        v->addWidget(title);
        auto* why = new QLabel(state_->loadError(), box);
        why->setObjectName(QStringLiteral("rhDashboardError"));
        why->setAlignment(Qt::AlignCenter);
        why->setWordWrap(true);
        Theme::setText(why, 13, 500, Theme::Tone::error);
        v->addWidget(why);
        auto* retry = new QPushButton(rhdpTr("retry"), box);
        retry->setObjectName(QStringLiteral("rhDashboardRetry"));
        Theme::setLook(retry, "primary");
        connect(retry, &QPushButton::clicked, this, &RhDashboardPage::reload);
        v->addWidget(retry, 0, Qt::AlignHCenter);
        return box;
    }
    if (state_->loading() || !state_->stats()) {
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 24, 0, 24);
        auto* spinner = new Spinner(32, 3, Theme::brand, box);
        spinner->setObjectName(QStringLiteral("rhDashboardLoading"));
        v->addWidget(spinner, 0, Qt::AlignCenter);
        return box;
    }
    // A key missing from the map gives an invalid QVariant, which converts to 0, so its card shows
    // a zero rather than failing.
    const QVariantMap& s = *state_->stats();
    namespace K = RhStatsKeys;
    // Four cards on a tablet's row are narrow: a smaller figure keeps an amount on one line.
    const int size = oneRow_ && width() < 900 ? 17 : 20;
    const QList<QWidget*> cards{
        rhdpFigure(QStringLiteral("rhStatEmployees"), Theme::brand, QStringLiteral("people"), rhdpTr("employees_kpi"),
                   QString::number(s.value(K::effectifActif).toLongLong()), size),
        rhdpFigure(QStringLiteral("rhStatPresent"), RhAccents::teal, QStringLiteral("how_to_reg"), rhdpTr("present_today"),
                   QString::number(s.value(K::presentsJour).toLongLong()), size),
        rhdpFigure(QStringLiteral("rhStatAbsent"), Theme::orange, QStringLiteral("person_off"), rhdpTr("absent_today"),
                   QString::number(s.value(K::absentsJour).toLongLong()), size),
        rhdpFigure(QStringLiteral("rhStatPayroll"), RhAccents::deepPurple, QStringLiteral("payments"), rhdpTr("monthly_payroll"),
                   Money::moneyFormat(docdb::Value(s.value(K::masseSalarialeMensuelle).toDouble()), state_->shop().devise), size),
    };
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    // The index gives the cell: with two per row, card 2 goes to row 1, column 0; with four per
    // row, the same card goes to row 0, column 2. Equal stretches then give the columns the same
    // share of the width.
    const int perRow = oneRow_ ? 4 : 2;
    for (int i = 0; i < cards.size(); ++i) grid->addWidget(cards[i], i / perRow, i % perRow);
    for (int c = 0; c < perRow; ++c) grid->setColumnStretch(c, 1);
    return box;
}

QWidget* RhDashboardPage::buildAlerts() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("rhDashboardAlerts"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(rhdpHeading(rhdpTr("rh_alerts"), box));
    // Each tile's callback holds its own copy of the alert, because the state may have loaded a
    // new list by the time of the tap.
    for (const RhAlerte& a : state_->shownAlerts())
        v->addWidget(RhAlertItem::make(a.title, a.message, a.priority, [this, a] { openAlert(a); }));
    return box;
}

QWidget* RhDashboardPage::buildQuickActions() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("rhDashboardQuickActions"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(rhdpHeading(rhdpTr("rh_quick_actions"), box));
    auto* line = new QLabel(rhdpTr("rh_quick_actions_sub"), box);
    line->setWordWrap(true);
    Theme::setText(line, 13, 500, Theme::Tone::slate);
    v->addWidget(line);
    // The year and period are kept with the chips, so printEtatSalaires() prints the month that
    // was current when they were built, even if the month turns while the page stays open. The
    // next rebuild() renews them.
    printYear_ = state_->currentYear();
    printPeriode_ = state_->currentPeriode();
    auto* chips = new QWidget(box);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 6, 0, 0);
    // The state decides which actions appear and in what order; this loop only gives each its look
    // and its callback.
    for (RhQuickAction a : state_->quickActions()) {
        switch (a) {
        case RhQuickAction::printPayrollState:
            flow->addWidget(rhdpChip(QStringLiteral("rhQuickPrint"), RhAccents::deepPurple, QStringLiteral("print"),
                                     rhdpTr("print_payroll_state"), [this] { printEtatSalaires(); }));
            break;
        case RhQuickAction::generatePayslips:
            flow->addWidget(rhdpChip(QStringLiteral("rhQuickGenerate"), Theme::brand, QStringLiteral("receipt_long"),
                                     rhdpTr("generate_payslips"), [this] { openTarget(RhDashboardTarget::bulletins); }));
            break;
        case RhQuickAction::addEmployee:
            flow->addWidget(rhdpChip(QStringLiteral("rhQuickAdd"), RhAccents::teal, QStringLiteral("person_add"),
                                     rhdpTr("add_employee_btn"), [this] { addEmployee(); }));
            break;
        case RhQuickAction::employees:
            flow->addWidget(rhdpChip(QStringLiteral("rhQuickEmployees"), Theme::brand, QStringLiteral("people"),
                                     rhdpTr("employees"), [this] { openTarget(RhDashboardTarget::employes); }));
            break;
        }
    }
    v->addWidget(chips);
    return box;
}

// Returns null for a count of zero, as the menu would have no entry to show; otherwise the card is
// a second way into openMenu().
QWidget* RhDashboardPage::buildModulesHint(int count) {
    if (count == 0) return nullptr;
    auto* card = new Card;
    card->setObjectName(QStringLiteral("rhDashboardModulesHint"));
    card->setTappable(true);
    card->setCursor(Qt::PointingHandCursor);
    card->setBorderColor(Theme::alpha(Theme::brand, 0.3));
    connect(card, &Card::tapped, this, [this] { openMenu(); });
    auto* h = new QHBoxLayout(card);
    h->setContentsMargins(Card::shadowMargins() + QMargins(14, 12, 14, 12));
    h->setSpacing(12);
    h->addWidget(Icons::label(QStringLiteral("apps"), Theme::brand, 28, card), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(rhdpHeading(rhdpTr("hr_modules"), card));
    auto* line = new QLabel(rhdpTr("rh_nav_hint"), card);
    line->setWordWrap(true);
    Theme::setText(line, 13, 500, Theme::Tone::slate);
    texts->addWidget(line);
    h->addLayout(texts, 1);
    h->addWidget(Icons::label(QStringLiteral("menu_open"), Theme::brand, 24, card), 0, Qt::AlignVCenter);
    return card;
}

// Builds the entries afresh on each call, so the translations and badges are those of the moment
// the menu opens. The colours are chosen here, by target, because the state gives only keys, icons
// and badges.
std::vector<RhModuleMenuItem> RhDashboardPage::moduleMenuItems() {
    std::vector<RhModuleMenuItem> out;
    for (const RhDashboardModule& m : state_->modules()) {
        // The brand colour is also the fallback for a target that the switch does not name.
        QColor accent = Theme::brand;
        switch (m.target) {
        case RhDashboardTarget::employes: accent = Theme::brand; break;
        case RhDashboardTarget::conges: accent = RhAccents::teal; break;
        case RhDashboardTarget::absences: accent = Theme::orange; break;
        case RhDashboardTarget::pointages: accent = RhAccents::indigo; break;
        case RhDashboardTarget::primes: accent = RhAccents::amber; break;
        case RhDashboardTarget::contrats: accent = RhAccents::blueGrey; break;
        case RhDashboardTarget::bulletins: accent = RhAccents::deepPurple; break;
        }
        // The callback outlives the loop, so it takes the target by value and not a reference to
        // the module.
        const RhDashboardTarget target = m.target;
        out.push_back(RhModuleMenuItem{AppTranslations::tr(m.titleKey), AppTranslations::tr(m.subtitleKey), m.icon, accent,
                                       [this, target] { openTarget(target); }, m.badge});
    }
    return out;
}

// If the menu is already open, openOver() returns that drawer and the entries just built are
// dropped, so new badges appear only after closing and opening again.
RhDashboardEndDrawer* RhDashboardPage::openMenu() {
    return RhDashboardEndDrawer::openOver(this, state_->shop().nom, moduleMenuItems());
}

RhDashboardEndDrawer* RhDashboardPage::menu() const { return RhDashboardEndDrawer::openOn(this); }

// The load runs in the background and a failure that escapes it goes to the log. What the user
// sees comes through the state's change signal and rebuild().
void RhDashboardPage::reload() { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("hr dashboard"))); }

// The single place that maps a target to its page: the menu entries, the alerts and two of the
// quick actions pass through it. A new target needs a case here as well as a colour in
// moduleMenuItems().
void RhDashboardPage::openTarget(RhDashboardTarget target) {
    const Boutique& shop = state_->shop();
    switch (target) {
    case RhDashboardTarget::employes: nav_.pushPage(EmployesPageArgs{shop}); break;
    case RhDashboardTarget::conges: nav_.pushPage(CongesPageArgs{shop}); break;
    case RhDashboardTarget::absences: nav_.pushPage(AbsencesPageArgs{shop}); break;
    case RhDashboardTarget::pointages: nav_.pushPage(PointagesPageArgs{shop}); break;
    case RhDashboardTarget::primes: nav_.pushPage(PrimesPageArgs{shop}); break;
    case RhDashboardTarget::contrats: nav_.pushPage(ContratsEmployesPageArgs{shop}); break;
    case RhDashboardTarget::bulletins: nav_.pushPage(BulletinsPageArgs{shop}); break;
    }
}

// The state maps the alert to a target, so an alert opens the same page as the menu entry of that
// target.
void RhDashboardPage::openAlert(const RhAlerte& alerte) { openTarget(RhDashboardState::targetOf(alerte)); }

void RhDashboardPage::addEmployee() {
    // Checked again here, because a quick action also calls this method, not just the button that
    // was made under the same condition.
    if (!state_->canAddEmployee()) return;
    // The lambda captures nothing and gets all it needs as parameters. A coroutine's frame keeps
    // its parameters, while captures would live in the temporary lambda, which is gone once the
    // task is suspended.
    runInBackground([](Navigator& nav, EmployerFormScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<EmployerFormScreen>(std::move(args));
        co_await opening;
    }(nav_, EmployerFormScreen::Args{state_->shop(), std::nullopt}));
}

void RhDashboardPage::chooseLayout() {
    // The permission is tested at the tap too, as the bar entries were made once in the
    // constructor and do not follow later changes.
    if (!state_->canChooseLayout()) return;
    runInBackground([](Navigator& nav, BulletinTemplatePickerScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<BulletinTemplatePickerScreen>(std::move(args));
        co_await opening;
    }(nav_, BulletinTemplatePickerScreen::Args{state_->shop()}));
}

// Starts the export in the background. The task's text is empty on success and otherwise says what
// to show.
void RhDashboardPage::exportIso() {
    QPointer<RhDashboardPage> self(this);
    runInBackground([](QPointer<RhDashboardPage> page) -> QCoro::Task<void> {
        auto exporting = page->state_->exportIso();
        const QString why = co_await exporting;
        // The page may have been closed during the wait, so the QPointer is tested before it is
        // used again. An empty text shows nothing.
        if (page && !why.isEmpty()) page->showError(why);
    }(self));
}

void RhDashboardPage::printEtatSalaires() {
    QPointer<RhDashboardPage> self(this);
    // The month of the moment the actions were built.
    const int annee = printYear_;
    const QString periode = printPeriode_;
    runInBackground([](QPointer<RhDashboardPage> page, int year, QString month) -> QCoro::Task<void> {
        auto printing = page->state_->printEtatSalaires(year, month);
        const QString why = co_await printing;
        // The same rule as in exportIso(): the page must still exist, and an empty text means
        // there is nothing to report.
        if (page && !why.isEmpty()) page->showError(why);
    }(self, annee, periode));
}

void RhDashboardPage::showError(const QString& text) { snacks_->showSnackBar(text); }

// Switches the bar between its two forms. On a phone the wide buttons are hidden, the overflow
// menu is shown and the title gets its small look; at other widths it is the reverse.
void RhDashboardPage::fitBar() {
    const bool phone = dorvikDeviceType(width()) == DeviceType::mobile;
    for (QWidget* a : wideActions_) a->setVisible(!phone);
    overflow_->setVisible(phone);
    frame_->setTitleLook(phone ? "appBarTitleSmall" : "appBarTitle");
}

void RhDashboardPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitBar();
    if (fab_) {
        // The button is in no layout, so nothing moves it on a resize unless it is placed here by
        // hand. Raising it keeps it over the frame.
        ModulePageUi::placeFabAboveBar(fab_, frame_->bottomBar(), dorvikDeviceType(width()) == DeviceType::mobile);
        ModulePageUi::raiseFloating(fab_);
    }
    // Only crossing the threshold needs a rebuild, as the figures then change between two and four
    // per row. Any other resize just renews the margins, which spares building the cards again at
    // every step of a drag. Without a company neither branch runs.
    if (column_ && (width() >= kOneRowWidth) != oneRow_) rebuild();
    else if (column_) column_->setContentsMargins(Theme::pagePadding(width()));
}

// Places the button again once the page is shown, since its place depends on the bottom bar as
// well as on the page's own size.
void RhDashboardPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (fab_) {
        ModulePageUi::placeFabAboveBar(fab_, frame_->bottomBar(), dorvikDeviceType(width()) == DeviceType::mobile);
        ModulePageUi::raiseFloating(fab_);
    }
}
