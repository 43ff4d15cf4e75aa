/*
 * Shows one truck with its balance, its details and its income and expense operations, and starts
 * the actions on it. Everything shown comes from the CamionDetailState: its changed signal leads
 * to rebuild(), which throws the body away and builds it again for the narrow or the wide layout.
 * Nothing is built until relayout() has measured the window. Controls inside the body that change
 * the state do so through queued calls, because the rebuild that follows would otherwise delete
 * them during their own signal.
 */
#include "trucks/ui/camion_detail_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "shell/ui/module_page_frame.h"
#include "trucks/camion_detail_args.h"
#include "trucks/camion_detail_state.h"
#include "trucks/camion_statut.h"
#include "trucks/ui/camion_statut_colour.h"
#include "foundation/query_list_model.h"
#include "ui/bottom_sheet.h"
#include "ui/card_delegate.h"
#include "ui/chip.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/module_page_ui.h"
#include "ui/route_table.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using CdpAction = CamionDetailState::Action;
constexpr int kCdpSideWidth = 360;
const QChar kCdpMinus(0x2212);

QString cdpText(const QString& key) { return AppTranslations::tr(key); }

const Theme::Colors& cdpColours() { return Theme::tokens().colors; }
QColor cdpKindColour(CamionOperationType type) { return type == CamionOperationType::recette ? cdpColours().brand : cdpColours().errorRed; }
// Zero counts as a gain: a result of 0 is drawn in the brand colour, -1 in red.
QColor cdpResultColour(qint64 resultat) { return resultat < 0 ? cdpColours().errorRed : cdpColours().brand; }

// Plain text is forced because names and notes are typed by users: left to itself, a QLabel would
// guess the format and could draw a note holding "<b>" as markup. The label is made without a
// parent and belongs to the widget whose layout it is added to.
QLabel* cdpLabel(const QString& text, int size, int weight, Theme::Tone tone, const char* name = nullptr) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A label on the left, its value on the right.
QWidget* cdpRow(const QString& label, const QString& value, std::optional<QColor> colour = std::nullopt, const QString& name = {}) {
    const auto& type = Theme::tokens().type;
    auto* w = new QWidget;
    if (!name.isEmpty()) w->setObjectName(name);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(12);
    // Label and value have the same stretch, so both wrap within about half the row and a long
    // note cannot squeeze its label away.
    h->addWidget(cdpLabel(label, type.body, 500, Theme::Tone::slate), 1);
    QLabel* v = cdpLabel(value, type.body, 700, Theme::Tone::ink);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (colour) Theme::setTextColor(v, *colour);
    h->addWidget(v, 1);
    return w;
}

QString cdpActionKey(CdpAction a) {
    switch (a) {
    case CdpAction::addRecette: return trKey("camion_add_recette");
    case CdpAction::addDepense: return trKey("camion_add_depense");
    case CdpAction::edit: return trKey("camion_edit");
    }
    return {};
}
QString cdpActionIcon(CdpAction a) {
    switch (a) {
    case CdpAction::addRecette: return QStringLiteral("trending_up");
    case CdpAction::addDepense: return QStringLiteral("trending_down");
    case CdpAction::edit: return QStringLiteral("edit");
    }
    return {};
}
QString cdpActionName(CdpAction a) {
    switch (a) {
    case CdpAction::addRecette: return QStringLiteral("camionActionRecette");
    case CdpAction::addDepense: return QStringLiteral("camionActionDepense");
    case CdpAction::edit: return QStringLiteral("camionActionEdit");
    }
    return {};
}

}  // namespace

// Builds the parts that last as long as the page: the frame, the bar actions and the floating
// button. The body itself is left to rebuild(). The state is started last, when the widgets
// rebuild() touches exist and its signal is connected.
CamionDetailPage::CamionDetailPage(TruckSources sources, ToastCenter& toasts, Boutique shop, Camion camion, Navigator& nav, QWidget* parent)
    : QWidget(parent), state_(new CamionDetailState(sources, std::move(shop), std::move(camion), this)), toasts_(toasts), nav_(nav) {
    setObjectName(QStringLiteral("camionDetailPage"));
    content_ = new QWidget;
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    ModulePageSetup setup;
    setup.title = state_->camion().immatriculation;
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    addRecette_ = frame_->addBarAction(QStringLiteral("trending_up"), QStringLiteral("camionBarRecette"), cdpText(trKey("camion_add_recette")),
                                       [this] { record(CamionOperationType::recette); });
    addDepense_ = frame_->addBarAction(QStringLiteral("trending_down"), QStringLiteral("camionBarDepense"), cdpText(trKey("camion_add_depense")),
                                       [this] { record(CamionOperationType::depense); });
    for (QToolButton* b : {addRecette_, addDepense_}) {
        // Shown once the layout is known: a phone's bar has no room for them.
        b->setVisible(false);
        b->setText(b->toolTip());
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setFont(Theme::font(Theme::tokens().type.body, 700));
        Theme::setTone(b, Theme::Tone::onBrand);
        // Measured after the text and the bold font are set, since the size is then fixed: a label
        // 100 pixels wide gives a button of 150. A label changed later would need this computed
        // again.
        const int width = 20 + 6 + QFontMetrics(b->font()).horizontalAdvance(b->text()) + 24;
        b->setFixedSize(width, 44);
    }
    delete_ = frame_->addBarAction(trKey("delete"), QStringLiteral("camionDetailDelete"), cdpText(trKey("delete")),
                                   [this] { askDelete(); });
    auto* fab = ModulePageUi::fab(cdpText(trKey("action")), [this] { openActionSheet(); }, QStringLiteral("more_vert"));
    fab->setObjectName(QStringLiteral("camionDetailActionFab"));
    // Child of content_ and not of the body, so it outlives the rebuilds that drop the body.
    fab->setParent(content_);
    fab_ = fab;
    connect(state_, &CamionDetailState::changed, this, &CamionDetailPage::rebuild);
    state_->start();
}

void CamionDetailPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout(false);
}

// The first showing may be the first moment with a usable size, so the layout is tried here as
// well as on a resize.
void CamionDetailPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    relayout(false);
}

// Chooses between the narrow and the wide layout and rebuilds only when the choice changes, is
// made for the first time or is forced. Dragging a window's edge within one layout therefore keeps
// the body, with its scroll positions, and only moves the floating button.
void CamionDetailPage::relayout(bool force) {
    // A page neither shown nor given a size still has Qt's default size, which would choose a
    // layout at random.
    if (!isVisible() && !testAttribute(Qt::WA_Resized)) return;
    const QWidget* w = window();
    // The window's size decides once the window is visible, so the page follows the whole screen
    // and not the room it was given in it; before that its own size stands in.
    const QSize size = w && w->isVisible() ? w->size() : this->size();
    const bool compact = isMobile(ScreenMetrics{QSizeF(size), 1.0});
    if (!force && laidOut_ && compact == compact_) {
        if (fab_->isVisible()) ModulePageUi::placeFab(fab_);
        return;
    }
    // Both fields are set before rebuild(), which returns at once without laidOut_ and takes its
    // layout from compact_.
    laidOut_ = true;
    compact_ = compact;
    frame_->setTitleLook(compact_ ? "appBarTitleSmall" : "appBarTitleMedium");
    rebuild();
}

void CamionDetailPage::rebuild() {
    // A change may arrive before the first layout. Nothing is lost by skipping it, as relayout()
    // will build from the state as it is then.
    if (!laidOut_) return;
    // Rights and the truck are read again at every drawing.
    frame_->setTitle(state_->camion().immatriculation);
    // The two bar buttons belong to the wide layout; in the narrow one the floating button's sheet
    // offers the actions instead.
    addRecette_->setVisible(!compact_ && state_->canRecord(CamionOperationType::recette));
    addDepense_->setVisible(!compact_ && state_->canRecord(CamionOperationType::depense));
    delete_->setVisible(state_->canDelete());
    // All that must survive a rebuild has to live in the state, as the tab and the category filter
    // do. Whatever only the old widgets knew, such as a scroll position, goes with them.
    dropWidget(body_);
    const auto& sp = Theme::tokens().spacing;
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("camionDetailBody"));
    if (compact_) {
        auto* v = new QVBoxLayout(body_);
        v->setContentsMargins(sp.l, sp.m, sp.l, 0);
        v->setSpacing(sp.m);
        v->addWidget(balanceCard());
        v->addWidget(tabs(), 1);
    } else {
        auto* h = new QHBoxLayout(body_);
        h->setContentsMargins(sp.xxl, sp.xxl, sp.xxl, sp.xxl);
        h->setSpacing(sp.xxl);
        auto* side = new QWidget;
        side->setObjectName(QStringLiteral("camionDetailSide"));
        side->setFixedWidth(kCdpSideWidth);
        auto* sv = new QVBoxLayout(side);
        sv->setContentsMargins(0, 0, 0, 0);
        sv->setSpacing(sp.l);
        sv->addWidget(headerCard());
        sv->addWidget(balanceCard());
        sv->addWidget(actionsCard());
        sv->addStretch(1);
        auto* sideScroll = new QScrollArea;
        sideScroll->setFrameShape(QFrame::NoFrame);
        sideScroll->setWidgetResizable(true);
        sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The area is 364 pixels wide around a column fixed at 360, so the column fits without
        // sideways scrolling, which is switched off above.
        sideScroll->setFixedWidth(kCdpSideWidth + 4);
        Theme::setLook(sideScroll, "clear");
        sideScroll->setWidget(side);
        h->addWidget(sideScroll);
        Card* main = CheckoutUiTheme::card();
        main->setObjectName(QStringLiteral("camionDetailMain"));
        auto* mv = new QVBoxLayout(main);
        // The padding is added to the card's own shadow margins; set alone, it would be counted
        // from the outer edge of the shadow.
        mv->setContentsMargins(Card::shadowMargins() + QMargins(sp.m, sp.m, sp.m, sp.m));
        mv->addWidget(tabs());
        h->addWidget(main, 1);
    }
    contentLayout_->addWidget(body_);
    fab_->setVisible(compact_);
    if (compact_) {
        ModulePageUi::placeFab(fab_);
        // The new body was added after the button and so lies above it among content_'s children.
        // Without raising it again at each rebuild, the button would be covered.
        ModulePageUi::raiseFloating(fab_);
    }
}

// The card that both layouts show. The result's colour follows its sign, while the two totals keep
// theirs whatever the amounts. As the card holds no link to the state, new totals appear only
// through a rebuild.
QWidget* CamionDetailPage::balanceCard() {
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    Card* card = CheckoutUiTheme::card();
    card->setObjectName(QStringLiteral("camionBalanceCard"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(Card::shadowMargins() + QMargins(sp.xxl, sp.l, sp.xxl, sp.l));
    v->setSpacing(sp.xs);
    v->addWidget(cdpLabel(cdpText(trKey("camion_resultat")), type.small, 600, Theme::Tone::slate));
    QLabel* result = cdpLabel(state_->money(state_->resultat()), type.headline, 800, Theme::Tone::ink, "camionBalanceResult");
    Theme::setTextColor(result, cdpResultColour(state_->resultat()));
    v->addWidget(result);
    auto* totals = new QHBoxLayout;
    totals->setSpacing(sp.m);
    QLabel* in = cdpLabel(cdpText(trKey("camion_recettes")) + QStringLiteral(": ") + state_->money(state_->totalRecettes()), type.small, 600,
                          Theme::Tone::success, "camionBalanceRecettes");
    QLabel* out = cdpLabel(cdpText(trKey("camion_depenses")) + QStringLiteral(": ") + state_->money(state_->totalDepenses()), type.small,
                           600, Theme::Tone::error, "camionBalanceDepenses");
    out->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals->addWidget(in, 1);
    totals->addWidget(out, 1);
    v->addLayout(totals);
    return card;
}

QWidget* CamionDetailPage::headerCard() {
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    const Camion& c = state_->camion();
    Card* card = CheckoutUiTheme::card();
    card->setObjectName(QStringLiteral("camionHeaderCard"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(Card::shadowMargins() + QMargins(sp.xxl, sp.xxl, sp.xxl, sp.xxl));
    v->setSpacing(sp.s);
    auto* top = new QHBoxLayout;
    top->setSpacing(sp.l);
    const QColor colour = camionStatutColour(c.statut);
    auto* badge = new QLabel;
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(Icons::icon(QStringLiteral("local_shipping"), colour, 26).pixmap(26, 26));
    top->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(cdpLabel(c.displayName(), type.large, 700, Theme::Tone::ink, "camionHeaderName"));
    QLabel* status = cdpLabel(cdpText(CamionStatuts::labelKey(c.statut)), type.small, 600, Theme::Tone::ink, "camionHeaderStatus");
    Theme::setTextColor(status, colour);
    texts->addWidget(status);
    top->addLayout(texts, 1);
    v->addLayout(top);
    auto* rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette pal = rule->palette();
    pal.setColor(QPalette::Window, Theme::divider);
    rule->setPalette(pal);
    v->addWidget(rule);
    // Adds one icon and text line, or nothing at all when the text is missing or blank, so that no
    // icon stands alone. It captures the local layout by reference and must not be kept beyond
    // this method.
    const auto line = [&](const QString& icon, const std::optional<QString>& text, const char* name) {
        if (!text || text->trimmed().isEmpty()) return;
        auto* h = new QHBoxLayout;
        h->setSpacing(sp.m);
        h->addWidget(Icons::label(icon, Theme::slate, 18));
        h->addWidget(cdpLabel(*text, type.body, 500, Theme::Tone::ink, name), 1);
        v->addLayout(h);
    };
    line(QStringLiteral("person"), c.chauffeurNom, "camionHeaderDriver");
    line(QStringLiteral("phone"), c.chauffeurTelephone, "camionHeaderPhone");
    return card;
}

// Makes one button for each action the state offers at this moment. The buttons have no parent
// yet, so the caller must add them to a layout, as both callers do at once. The flag tells whether
// a click must also close the sheet that holds the button.
QList<QWidget*> CamionDetailPage::actionButtons(bool fromSheet) {
    QList<QWidget*> out;
    for (CdpAction a : state_->actions()) {
        auto* b = new QPushButton(Icons::icon(cdpActionIcon(a), Theme::brand, 20), cdpText(cdpActionKey(a)));
        b->setObjectName(cdpActionName(a));
        Theme::setLook(b, "outlined");
        b->setMinimumHeight(44);
        connect(b, &QPushButton::clicked, this, [this, a, fromSheet] {
            // The sheet closes first, then the action starts.
            if (fromSheet && sheet_) sheet_->close();
            // record() and edit() ask the right again, so a button drawn before the right was
            // withdrawn starts nothing.
            switch (a) {
            case CdpAction::addRecette: record(CamionOperationType::recette); break;
            case CdpAction::addDepense: record(CamionOperationType::depense); break;
            case CdpAction::edit: edit(); break;
            }
        });
        out << b;
    }
    return out;
}

QWidget* CamionDetailPage::actionsCard() {
    const auto& sp = Theme::tokens().spacing;
    Card* card = CheckoutUiTheme::card();
    card->setObjectName(QStringLiteral("camionActionsCard"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(Card::shadowMargins() + QMargins(sp.xxl, sp.l, sp.xxl, sp.l));
    v->setSpacing(sp.m);
    v->addWidget(cdpLabel(cdpText(trKey("action")), Theme::tokens().type.control, 700, Theme::Tone::ink));
    for (QWidget* b : actionButtons(false)) v->addWidget(b);
    return card;
}

// Builds the tab bar and the stack of pages under it. Tabs and pages are matched by position
// alone: 0 the summary, 1 the income, 2 the expenses. A tab added to one must be added at the same
// place in the other, and the state's tab number counts in that order too.
QWidget* CamionDetailPage::tabs() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("camionDetailTabs"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* bar = new QTabBar;
    bar->setObjectName(QStringLiteral("camionTabBar"));
    bar->setDrawBase(false);
    bar->setExpanding(compact_);
    bar->setUsesScrollButtons(true);
    bar->setElideMode(Qt::ElideNone);
    Theme::setLook(bar, "underline");
    for (const QString& key : {trKey("summary"), trKey("camion_recettes"), trKey("camion_depenses")}) bar->addTab(cdpText(key));
    l->addWidget(bar);
    auto* pages = new QStackedWidget;
    // The stack's preferred width is ignored, so a page with long texts or many chips cannot widen
    // the column around it.
    pages->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    pages->addWidget(summaryTab());
    pages->addWidget(operationsTab(CamionOperationType::recette));
    pages->addWidget(operationsTab(CamionOperationType::depense));
    l->addWidget(pages, 1);
    // Restored before the signal is connected. The other way round, restoring tab 1 or 2 would
    // report a tab change at each rebuild and ask the state for another one.
    bar->setCurrentIndex(state_->tab());
    pages->setCurrentIndex(state_->tab());
    // The bar does not turn the stack itself: the click goes to the state, and the new body opens
    // on the page the state then names.
    connect(bar, &QTabBar::currentChanged, this, [this](int i) {
        // Rebuilt from the state: queued, the bar that emitted is not deleted under itself.
        QMetaObject::invokeMethod(this, [this, i] { state_->setTab(i); }, Qt::QueuedConnection);
    });
    return w;
}

QWidget* CamionDetailPage::summaryTab() {
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    const Camion& c = state_->camion();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("camionSummaryTab"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    // The larger bottom margin of the narrow layout lets the last rows scroll clear of the
    // floating button.
    v->setContentsMargins(sp.l, sp.l, sp.l, compact_ ? 96 : sp.l);
    v->setSpacing(0);
    const auto info = [&](const QString& key, const std::optional<QString>& value) {
        // A truck's optional details take no row when missing or blank, so the summary lists only
        // what was filled in.
        if (!value || value->trimmed().isEmpty()) return;
        v->addWidget(cdpRow(cdpText(key), *value));
    };
    info(trKey("camion_brand"), c.marque);
    info(trKey("camion_model"), c.modele);
    info(trKey("camion_plate"), c.immatriculation);
    // The year is a number in the record and becomes text here; a missing one stays missing and so
    // gets no row.
    info(trKey("camion_year"), c.annee ? std::optional<QString>(QString::number(*c.annee)) : std::nullopt);
    info(trKey("camion_driver_name"), c.chauffeurNom);
    info(trKey("note"), c.notes);
    v->addSpacing(sp.l);
    v->addWidget(cdpRow(cdpText(trKey("camion_recettes")), state_->money(state_->totalRecettes()), cdpColours().brand,
                        QStringLiteral("camionSummaryRecettes")));
    v->addWidget(cdpRow(cdpText(trKey("camion_depenses")), state_->money(state_->totalDepenses()), cdpColours().errorRed,
                        QStringLiteral("camionSummaryDepenses")));
    v->addWidget(cdpRow(cdpText(trKey("camion_resultat")), state_->money(state_->resultat()), cdpResultColour(state_->resultat()),
                        QStringLiteral("camionSummaryResultat")));
    const std::vector<CamionDetailState::BreakdownRow> rows = state_->breakdown();
    // Without expense categories to show, the heading is left out as well.
    if (!rows.empty()) {
        auto* breakdown = new QWidget;
        breakdown->setObjectName(QStringLiteral("camionBreakdown"));
        auto* bv = new QVBoxLayout(breakdown);
        bv->setContentsMargins(0, sp.l, 0, 0);
        bv->setSpacing(0);
        bv->addWidget(cdpLabel(cdpText(trKey("camion_depenses_by_category")), type.control, 700, Theme::Tone::ink));
        for (const CamionDetailState::BreakdownRow& r : rows) bv->addWidget(cdpRow(r.label, state_->money(r.total), cdpColours().errorRed));
        v->addWidget(breakdown);
    }
    v->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

// Builds the list of one kind of operation. The cases are tried in a fixed order, each returning
// at once: a failure, then loading, then no operation of this kind, then none under the chosen
// category, and last the rows. Failure and loading come first because an empty list means "no
// operations" only after a successful read.
QWidget* CamionDetailPage::operationsTab(CamionOperationType type) {
    const auto& sp = Theme::tokens().spacing;
    const bool income = type == CamionOperationType::recette;
    const QString emptyKey = income ? trKey("camion_no_recettes") : trKey("camion_no_depenses");
    auto* w = new QWidget;
    w->setObjectName(income ? QStringLiteral("camionRecettesTab") : QStringLiteral("camionDepensesTab"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(sp.s, sp.m, sp.s, 0);
    v->setSpacing(sp.m);
    // Across the whole width, so that a wrapped text gets its height.
    const auto centred = [&](QWidget* child) {
        // One part of the spare height goes above and two below, so the child sits a little over
        // the middle: with 300 pixels to share, about 100 above and 200 below.
        v->addStretch(1);
        v->addWidget(child);
        v->addStretch(2);
    };
    if (const std::optional<QString>& failure = state_->failure()) {
        // A failing query says why, with a retry, in place of the lists.
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("camionOperationsFailure"));
        auto* bv = new QVBoxLayout(box);
        bv->setSpacing(sp.m);
        QLabel* text = cdpLabel(*failure, Theme::tokens().type.body, 500, Theme::Tone::error, "camionOperationsError");
        text->setAlignment(Qt::AlignCenter);
        bv->addWidget(text);
        auto* retry = new QPushButton(cdpText(trKey("retry")));
        retry->setObjectName(QStringLiteral("camionOperationsRetry"));
        Theme::setLook(retry, "primary");
        // Queued, because retrying may rebuild the page and delete this button while its click is
        // still being handled.
        connect(retry, &QPushButton::clicked, this, [this] { QMetaObject::invokeMethod(this, [this] { state_->retry(); }, Qt::QueuedConnection); });
        bv->addWidget(retry, 0, Qt::AlignHCenter);
        centred(box);
        return w;
    }
    if (state_->loading()) {
        centred(new Spinner(28, 3, Theme::brand));
        return w;
    }
    // All the operations of the kind, whatever category is chosen; the filter is applied only
    // further down by rowsShown().
    const std::vector<CamionOperation> all = state_->operationsOf(type);
    const auto emptyText = [&] {
        QLabel* l = cdpLabel(cdpText(emptyKey), Theme::tokens().type.body, 500, Theme::Tone::slate,
                             income ? "camionNoRecettes" : "camionNoDepenses");
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    // With no operation of the kind there is nothing to filter, so the chips are left out too.
    if (all.empty()) {
        centred(emptyText());
        return w;
    }
    QList<QWidget*> chips;
    const std::optional<QString>& filter = state_->categoryFilter();
    Chip* allChip = ModulePageUi::filterChip(cdpText(trKey("compte_client_filter_all")),
                                             [this] { QMetaObject::invokeMethod(this, [this] { state_->setCategoryFilter(std::nullopt); }, Qt::QueuedConnection); },
                                             !filter);
    allChip->setObjectName(QStringLiteral("camionFilter_all"));
    chips << allChip;
    for (const QString& c : state_->filterCategories(type)) {
        Chip* chip = ModulePageUi::filterChip(
            CamionOperation::labelForCategory(c, type),
            [this, c] { QMetaObject::invokeMethod(this, [this, c] { state_->setCategoryFilter(c); }, Qt::QueuedConnection); }, filter == c);
        chip->setObjectName(QStringLiteral("camionFilter_") + c);
        chips << chip;
    }
    v->addWidget(ModulePageUi::filterChipsRow(chips));
    const std::vector<CamionOperation> rows = state_->rowsShown(type);
    // Here the kind has operations but the chosen category has none. The chips are already in the
    // layout, so another category or "all" can still be chosen.
    if (rows.empty()) {
        centred(emptyText());
        return w;
    }
    // Owned by the tab, since a view does not take its model over; both go together at the next
    // rebuild. The rows are a copy, so a changed operation shows only after that rebuild.
    auto* model = new QStandardItemModel(w);
    const QColor colour = cdpKindColour(type);
    for (const CamionOperation& op : rows) {
        auto* item = new QStandardItem(op.categorieLabel());
        item->setData(op.date.toString(QStringLiteral("dd/MM/yyyy")), QueryListModel::SubtitleRole);
        if (op.note && !op.note->trimmed().isEmpty()) item->setData(*op.note, QueryListModel::DetailRole);
        // The sign comes from the kind and not from the amount, which is recorded as 1 or more for
        // income and expenses alike.
        item->setData((income ? QStringLiteral("+") : QString(kCdpMinus)) + state_->money(op.montant), QueryListModel::TrailingRole);
        item->setData(income ? QStringLiteral("trending_up") : QStringLiteral("trending_down"), QueryListModel::LeadingIconRole);
        item->setData(colour, QueryListModel::AccentColorRole);
        item->setEditable(false);
        model->appendRow(item);
    }
    QListView* list = ModulePageUi::paintedList(income ? QStringLiteral("camionRecettesList") : QStringLiteral("camionDepensesList"),
                                                compact_ ? 80 : 0);
    // The list is made the delegate's parent because setItemDelegate() does not take ownership.
    list->setItemDelegate(new CardDelegate(list));
    list->setModel(model);
    v->addWidget(list, 1);
    return w;
}

BottomSheet* CamionDetailPage::actionSheet() const { return sheet_.data(); }

void CamionDetailPage::openActionSheet() {
    // A second press while a sheet exists opens no other one on top of it.
    if (sheet_) return;
    const auto& sp = Theme::tokens().spacing;
    sheet_ = new BottomSheet(window(), 0.6, BottomSheet::Height::FitContent);
    sheet_->setObjectName(QStringLiteral("camionActionSheet"));
    QVBoxLayout* l = sheet_->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("camionActionSheetBody"));
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(sp.xxl, sp.m, sp.xxl, sp.xxl);
    v->setSpacing(sp.m);
    // Passing true makes each button close this sheet before its action starts.
    for (QWidget* b : actionButtons(true)) v->addWidget(b);
    l->addWidget(body);
    sheet_->open();
}

void CamionDetailPage::record(CamionOperationType type) {
    // Asked again at the click, since the button may have been drawn while the user still had the
    // right. The task then runs on without being awaited, and a failure is logged.
    if (!state_->canRecord(type)) return;
    runInBackground(state_->record(nav_, type), logBackgroundFailure(QStringLiteral("truck operation")));
}

void CamionDetailPage::edit() {
    if (!state_->canEdit()) return;
    runInBackground(state_->edit(nav_), logBackgroundFailure(QStringLiteral("truck edit")));
}

// Asks for confirmation, then deletes and leaves the page. The confirmation belongs to the window
// and may outlast the page, which is why its callback holds a guarded pointer and does nothing
// once the page is gone.
void CamionDetailPage::askDelete() {
    if (!state_->canDelete()) return;
    const QPointer<CamionDetailPage> self(this);
    MessageBox::confirm(
        cdpText(trKey("camion_delete_confirm")),
        [self] {
            if (!self) return;
            // The confirmation is closed first, so that it does not stay above the wait indicator
            // or an error message.
            ModalOverlay::closeTop(QVariant(), self->window());
            MakeForm::waitWidget(true);
            const std::optional<QString> failure = self->state_->supprimer();
            // Ended before the result is looked at, so that neither outcome leaves the wait
            // indicator up.
            MakeForm::waitWidget(false);
            if (failure) {
                MakeForm::errorMessage(self->toasts_, *failure, cdpText(trKey("error")));
                // After a failure the page stays open on the truck, and the deletion can be asked
                // for again.
                return;
            }
            // Taken out of the page before going back, because back() may destroy the page; from
            // there on nothing may be read through self.
            ToastCenter& toasts = self->toasts_;
            self->nav_.back();
            MakeForm::successMessage(toasts, cdpText(trKey("camion_deleted_success")), cdpText(trKey("success")));
        },
        cdpText(trKey("camion_delete")), {}, window());
}

void registerCamionDetailPage(TruckSources sources, ToastCenter& toasts) {
    // The sources are copied into the factory while the toast centre is held by reference, so the
    // centre must outlive the registered route. Each opening makes a new page with its own state
    // from the shop and truck in the arguments.
    RoutePages<CamionDetailArgs>::add([sources, &toasts](const CamionDetailArgs& args, Navigator& nav) -> QWidget* {
        return new CamionDetailPage(sources, toasts, args.shop, args.camion, nav);
    });
}
