/*
 * Shows a shop's truck fleet: a header, a block of figures that is replaced as they load, and
 * tiles leading to the list and the add form. The page holds no figures itself. It asks
 * CamionsDashboardState to load them in the background, and the state's changed signal runs
 * rebuild(), which draws either a spinner or the grid. Loading is asked for at construction, by
 * pulling down and by the refresh button in the bar. The right to add decides whether the add tile
 * and the floating button are visible, and it is checked again when one of them is used.
 */
#include "trucks/ui/camions_dashboard_page.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "shell/ui/module_page_frame.h"
#include "trucks/camions_dashboard_state.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/module_page_ui.h"
#include "ui/pull_to_refresh.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString cdpTr(const QString& key) { return AppTranslations::tr(key); }

// One figure: the icon beside its label on one line, the value below, in the accent colour.
QWidget* cdpStatCard(const QString& icon, const QString& label, const QString& value, const QColor& accent, const char* name) {
    Card* card = CheckoutUiTheme::card(Theme::alpha(accent, 0.20));
    card->setObjectName(QString::fromLatin1(name));
    const auto& sp = Theme::tokens().spacing;
    auto* v = new QVBoxLayout(card);
    // The shadow margins are added to the card's own padding, so the content stays clear of the
    // strip kept for the shadow.
    v->setContentsMargins(Card::shadowMargins() + QMargins(sp.l, sp.m, sp.l, sp.m));
    v->setSpacing(sp.xs);
    auto* head = new QHBoxLayout;
    head->setSpacing(sp.s);
    head->addWidget(Icons::label(icon, accent, 18, card));
    auto* l = new QLabel(label, card);
    l->setWordWrap(true);
    Theme::setText(l, Theme::tokens().type.small, 600, Theme::Tone::slate);
    head->addWidget(l, 1);
    v->addLayout(head);
    auto* value_ = new QLabel(value, card);
    value_->setObjectName(QStringLiteral("statValue"));
    value_->setWordWrap(true);
    value_->setFont(Theme::font(Theme::tokens().type.title, 800));
    Theme::setTextColor(value_, accent);
    v->addWidget(value_);
    return card;
}

// A way into the module: the icon in a tinted square, the title and its hint, a chevron.
QWidget* cdpModuleTile(const QString& icon, const QString& title, const QString& subtitle, const char* name, std::function<void()> onTap) {
    Card* card = CheckoutUiTheme::card();
    card->setObjectName(QString::fromLatin1(name));
    card->setTappable(true);
    // The card is also the context of the connection, so the callback is dropped together with the
    // tile. It is captured by copy because the parameter ends with this function.
    QObject::connect(card, &Card::tapped, card, [onTap] { onTap(); });
    const auto& sp = Theme::tokens().spacing;
    auto* h = new QHBoxLayout(card);
    h->setContentsMargins(Card::shadowMargins() + QMargins(sp.l, sp.l, sp.l, sp.l));
    h->setSpacing(sp.l);
    auto* square = new QLabel(card);
    square->setFixedSize(44, 44);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(Icons::icon(icon, Theme::brand, 24).pixmap(24, 24));
    Theme::setLook(square, "brandSquare");
    h->addWidget(square);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* t = new QLabel(title, card);
    t->setWordWrap(true);
    Theme::setText(t, Theme::tokens().type.control, 700, Theme::Tone::ink);
    auto* s = new QLabel(subtitle, card);
    s->setWordWrap(true);
    Theme::setText(s, Theme::tokens().type.small, 500, Theme::Tone::slate);
    texts->addWidget(t);
    texts->addWidget(s);
    h->addLayout(texts, 1);
    h->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 22, card));
    return card;
}

}  // namespace

// The shop is moved into the state here, so the code below has to read it through state_->shop()
// and not from the parameter. The navigator is kept by reference and must outlive the page.
CamionsDashboardPage::CamionsDashboardPage(TruckSources sources, Boutique shop, bool withDrawer, Navigator& nav, QWidget* parent)
    : QWidget(parent), state_(new CamionsDashboardState(sources, std::move(shop), this)), nav_(nav) {
    setObjectName(QStringLiteral("camionsDashboardPage"));
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    content_ = new QWidget;
    auto* outerContent = new QVBoxLayout(content_);
    outerContent->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("camionsDashboardScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    auto* body = new QWidget;
    // Caps the width of the content; the two stretches around body further down centre it. In a
    // view 1200 px wide, 240 px are left over, 120 on each side. In a narrow view the stretch of
    // 100 against 1 and 1 gives body nearly all the width.
    body->setMaximumWidth(960);
    auto* bv = new QVBoxLayout(body);
    bv->setContentsMargins(sp.xxl, sp.xxl, sp.xxl, 96);  // room under the floating button
    bv->setSpacing(sp.l);

    Card* header = CheckoutUiTheme::card();
    header->setObjectName(QStringLiteral("camionsDashboardHeader"));
    auto* hh = new QHBoxLayout(header);
    hh->setContentsMargins(Card::shadowMargins() + QMargins(sp.xxl, sp.xxl, sp.xxl, sp.xxl));
    hh->setSpacing(sp.l);
    auto* tile = new QLabel(header);
    tile->setFixedSize(52, 52);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(Icons::icon(QStringLiteral("local_shipping"), Theme::brand, 28).pixmap(28, 28));
    Theme::setLook(tile, "brandTile");
    hh->addWidget(tile, 0, Qt::AlignTop);
    auto* hv = new QVBoxLayout;
    hv->setSpacing(2);
    auto* title = new QLabel(cdpTr(trKey("camions_module")), header);
    title->setWordWrap(true);
    Theme::setText(title, type.title, 800, Theme::Tone::ink);
    auto* shopName = new QLabel(state_->shop().nom, header);
    shopName->setObjectName(QStringLiteral("camionsDashboardShop"));
    // The shop's name is data and is shown literally, never read as rich text.
    shopName->setTextFormat(Qt::PlainText);
    shopName->setWordWrap(true);
    Theme::setText(shopName, type.control, 600, Theme::Tone::brand);
    auto* subtitle = new QLabel(cdpTr(trKey("camions_dashboard_subtitle")), header);
    subtitle->setWordWrap(true);
    Theme::setText(subtitle, type.small, 500, Theme::Tone::slate);
    hv->addWidget(title);
    hv->addWidget(shopName);
    hv->addWidget(subtitle);
    hh->addLayout(hv, 1);
    bv->addWidget(header);

    // An empty place between the header and the tiles. rebuild() puts the spinner or the grid
    // here, so the figures can be swapped without touching the rest of the column.
    figuresHost_ = new QVBoxLayout;
    figuresHost_->setContentsMargins(0, 0, 0, 0);
    bv->addLayout(figuresHost_);

    auto* modules = new QLabel(cdpTr(trKey("camions_modules")));
    modules->setWordWrap(true);
    Theme::setText(modules, type.large, 700, Theme::Tone::ink);
    modules->setContentsMargins(Card::shadowMargins().left(), 0, 0, 0);
    bv->addWidget(modules);
    bv->addWidget(cdpModuleTile(QStringLiteral("local_shipping"), cdpTr(trKey("camions_list")),
                                cdpTr(trKey("camions_list_hint")), "camionsListTile", [this] { openList(); }));
    // Kept in a member, unlike the list tile, because rebuild() shows or hides it according to the
    // right to add.
    addTile_ = cdpModuleTile(QStringLiteral("add"), cdpTr(trKey("camion_add")), cdpTr(trKey("camion_add_hint")),
                             "camionAddTile", [this] { addCamion(); });
    bv->addWidget(addTile_);
    bv->addStretch(1);
    auto* centre = new QWidget;
    auto* ch = new QHBoxLayout(centre);
    ch->setContentsMargins(0, 0, 0, 0);
    ch->addStretch(1);
    ch->addWidget(body, 100);
    ch->addStretch(1);
    scroll->setWidget(centre);
    outerContent->addWidget(scroll);
    // The load runs in the background and a failure goes to the log under this label. The view
    // itself changes only through the state's changed signal.
    connect(PullToRefresh::attach(scroll), &PullToRefresh::pulled, this,
            [this] { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("truck fleet figures"))); });

    ModulePageSetup setup;
    setup.title = cdpTr(trKey("camions_dashboard_title"));
    setup.shop = state_->shop();
    setup.withDrawer = withDrawer;
    setup.bottomBar = false;
    // The frame receives content_ as its body, and the page's own layout holds nothing but the
    // frame.
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    frame_->addBarAction(trKey("refresh"), QStringLiteral("camionsDashboardRefresh"), cdpTr(trKey("refresh")),
                         [this] { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("truck fleet figures"))); });

    fab_ = ModulePageUi::fab(cdpTr(trKey("camion_add")), [this] { addCamion(); });
    fab_->setObjectName(QStringLiteral("camionsDashboardFab"));
    // The button belongs to content_ but to no layout, so it floats over the scroll area and has
    // to be placed by hand. Changing a widget's parent hides it; rebuild() makes it visible again
    // if the user may add.
    fab_->setParent(content_);
    // Installed after fab_ is set, since the filter passes fab_ on without checking it.
    content_->installEventFilter(this);

    // The order matters: the signal is connected first, then the page is drawn from the state as
    // it stands, and only then is the load started. A change sent early by load() thus finds the
    // page ready.
    connect(state_, &CamionsDashboardState::changed, this, &CamionsDashboardPage::rebuild);
    rebuild();
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("truck fleet figures")));
}

// Places the button again when content_ is resized or shown, as no layout does it. The event is
// then passed to the base class and not swallowed, so content_ still handles it.
bool CamionsDashboardPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) ModulePageUi::placeFab(fab_);
    return QWidget::eventFilter(watched, event);
}

void CamionsDashboardPage::openList() {
    runInBackground(state_->openList(nav_), logBackgroundFailure(QStringLiteral("truck list")));
}

void CamionsDashboardPage::addCamion() {
    // The tile and the button show the right as it was at the last drawing. It may have been
    // withdrawn since, and the method can also be called from outside, so it is asked again before
    // the form opens.
    if (!state_->canAdd()) return;
    runInBackground(state_->addCamion(nav_), logBackgroundFailure(QStringLiteral("truck form")));
}

void CamionsDashboardPage::rebuild() {
    // The right is asked at every drawing.
    const bool mayAdd = state_->canAdd();
    addTile_->setVisible(mayAdd);
    fab_->setVisible(mayAdd);
    // Without the right the button is hidden and needs no place.
    if (mayAdd) ModulePageUi::placeFab(fab_);
    // The former block, spinner or grid, goes before the new one is added, so the host holds a
    // single block. On the first call figures_ is still null.
    dropWidget(figures_);
    // While loading, only the spinner is built and the method ends here, so the figures are not
    // read before they are ready. The change that ends the loading brings the method back to build
    // the grid.
    if (state_->loading()) {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("camionsDashboardLoading"));
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 24, 0, 24);
        h->addStretch(1);
        h->addWidget(new Spinner(28, 3, Theme::brand));
        h->addStretch(1);
        figures_ = holder;
        figuresHost_->addWidget(figures_);
        return;
    }
    const Theme::Colors& c = Theme::tokens().colors;
    const CamionFleetStats& f = state_->figures();
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("camionsDashboardFigures"));
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(Theme::tokens().spacing.l);
    g->addWidget(cdpStatCard(QStringLiteral("local_shipping"), cdpTr(trKey("camions_count")), QString::number(f.camionsCount),
                             c.brand, "statCamions"),
                 0, 0);
    g->addWidget(cdpStatCard(QStringLiteral("check_circle"), cdpTr(trKey("camions_actifs")), QString::number(f.camionsActifs),
                             c.successGreen, "statActifs"),
                 0, 1);
    g->addWidget(cdpStatCard(QStringLiteral("trending_up"), cdpTr(trKey("camion_recettes")), state_->money(f.totalRecettes),
                             c.brand, "statRecettes"),
                 1, 0);
    g->addWidget(cdpStatCard(QStringLiteral("trending_down"), cdpTr(trKey("camion_depenses")), state_->money(f.totalDepenses),
                             c.errorRed, "statDepenses"),
                 1, 1);
    // The result takes the whole third row: row 2, column 0, one row high and two columns wide.
    // Its colour follows the state's own test, red for a negative result and the brand colour
    // otherwise.
    g->addWidget(cdpStatCard(QStringLiteral("account_balance_wallet"), cdpTr(trKey("camion_resultat")), state_->money(f.resultat()),
                             state_->resultatNegatif() ? c.errorRed : c.brand, "statResultat"),
                 2, 0, 1, 2);
    // Equal stretches share the width evenly between the two columns, so a long amount on one side
    // doesn't squeeze the other.
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    figures_ = grid;
    figuresHost_->addWidget(figures_);
}
