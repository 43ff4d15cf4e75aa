/*
 * Turns finished report figures into bottom sheets: a menu of actions, a tabbed sales report and a
 * stock history. Each public function creates a sheet, fills its panel from top to bottom, opens
 * it and returns it. Small builders do the rest: rows go into cards, cards into a padded column,
 * and the column into a scroll area. The results are read only while the widgets are being built,
 * so the caller may drop them afterwards, and a later change to them does not show in an open
 * sheet.
 */
#include "orders/ui/commande_report_sheets.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "orders/commande_report_figures.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include "ui/clear_scroll.h"
#include "orders/paiement_labels.h"

namespace {
namespace F = CommandeReportFigures;
using Style = HeadingKit::TextStyle;

// Wrapping is off unless asked for; names and labels of unknown length pass true so that they
// break over lines instead of widening the sheet.
QLabel* text(const QString& t, const Style& s, bool wrap = false) {
    QLabel* l = HeadingKit::label(t, s);
    l->setWordWrap(wrap);
    return l;
}

QWidget* closeButton(BottomSheet* sheet) {
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("reportSheetClose"));
    b->setAutoRaise(true);
    b->setIcon(Icons::icon(QStringLiteral("close"), Theme::closeGrey, 22));
    b->setCursor(Qt::PointingHandCursor);
    // The sheet is the connection's context object, so the connection ends with it and the
    // captured pointer is not used after its destruction.
    QObject::connect(b, &QToolButton::clicked, sheet, [sheet] { sheet->close(); });
    return b;
}

// The title, the period in upper case under it, and the close button.
QWidget* header(BottomSheet* sheet, const QString& title, const QString& period) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(20, 16, 10, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(text(title, CheckoutUiTheme::title(18)));
    // Only a null period drops the line, which is how the actions sheet gets a header without one.
    // An empty but non-null text would still add an empty row.
    if (!period.isNull()) texts->addWidget(text(period.toUpper(), CheckoutUiTheme::subtitle(12)));
    h->addLayout(texts, 1);
    h->addWidget(closeButton(sheet), 0, Qt::AlignTop);
    return w;
}

QFrame* divider() {
    auto* d = new QFrame;
    d->setFixedHeight(1);
    Theme::setLook(d, "divider");
    return d;
}

// The body is resized to the viewport's width and there is no horizontal bar, so content has to
// wrap or fit. The scroll area takes ownership of the body.
QScrollArea* scrolling(QWidget* body) {
    auto* s = new QScrollArea;
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(s);
    s->viewport()->setAutoFillBackground(false);
    s->setWidget(body);
    return s;
}

// Takes a translation key, not a finished text, unlike the other builders here.
QWidget* centred(const QString& key) {
    auto* l = text(AppTranslations::tr(key), CheckoutUiTheme::subtitle(14), true);
    l->setObjectName(QStringLiteral("reportEmpty"));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The label takes the spare width and wraps, while the value stays on one line at the right edge,
// so amounts line up down a card.
QWidget* statRow(const QString& label, const QString& value) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("statRow"));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 4, 0, 4);
    h->addWidget(text(label, CheckoutUiTheme::subtitle(13), true), 1);
    QLabel* v = text(value, {Theme::font(13, 700), Theme::darkText, 0});
    v->setObjectName(QStringLiteral("statValue"));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(v);
    return w;
}

// The layout is made here as a QVBoxLayout, and the builders that fill a card cast c->layout()
// back to that type without a check. Changing the layout class means changing each of those casts.
Card* card(const QString& name) {
    Card* c = CheckoutUiTheme::card();
    c->setObjectName(name);
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(14, 12, 14, 12);
    l->setSpacing(2);
    return c;
}

QWidget* kpiCard(const QString& label, const QString& value, const QString& icon, const QColor& accent) {
    Card* c = card(QStringLiteral("kpiCard"));
    auto* l = static_cast<QVBoxLayout*>(c->layout());
    auto* glyph = Icons::label(icon, accent, 20);
    glyph->setFixedSize(34, 34);
    glyph->setAlignment(Qt::AlignCenter);
    Theme::setLook(glyph, "iconTile snug");
    l->addWidget(glyph);
    l->addSpacing(6);
    l->addWidget(text(label, CheckoutUiTheme::subtitle(12), true));
    QLabel* v = text(value, CheckoutUiTheme::title(17, accent));
    v->setObjectName(QStringLiteral("kpiValue"));
    l->addWidget(v);
    return c;
}

// The middle line is the plain measure and the right side the amount; in the summary these are the
// quantity sold and the money it brought in.
QWidget* rankTile(const QString& title, const QString& subtitle, const QString& value) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("rankTile"));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 6, 0, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(text(title, {Theme::font(14, 700), Theme::darkText, 0}, true));
    texts->addWidget(text(subtitle, CheckoutUiTheme::subtitle(12)));
    h->addLayout(texts, 1);
    h->addWidget(text(value, {Theme::font(14, 700), Theme::brand, 0}));
    return w;
}

// Adds the widgets in list order and takes them over through the layout. The trailing stretch
// keeps a short list at the top instead of spreading it over the sheet's height.
QWidget* column(const QList<QWidget*>& children) {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 12, 16, 16);
    l->setSpacing(10);
    for (QWidget* c : children) l->addWidget(c);
    l->addStretch();
    return scrolling(body);
}

// Lays out the first tab: the key figures in a grid, the wholesale card, then the payment and
// product sections. It collects the parts in a list and hands them to column in reading order, so
// moving a section means moving its block.
class SummaryTab {
public:
    static QWidget* build(const QString& devise, const SalesStatisticsResult& r, int width) {
        // Capturing by reference is fine here because the lambda is not kept past this call.
        const auto money = [&](qint64 v) { return Money::moneyFormat(docdb::Value(v), devise); };
        QList<QWidget*> parts;
        auto* kpis = new QWidget;
        auto* grid = new QGridLayout(kpis);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(12);
        const QList<QWidget*> cards = {
            kpiCard(T("total_sales_ttc"), money(r.totalMontantPayer), QStringLiteral("payments"), Theme::brand),
            kpiCard(T("total_discount"), money(r.totalReduction), QStringLiteral("local_offer"), Theme::orange),
            kpiCard(T("total_credit"), money(r.totalCredit), QStringLiteral("credit_card"), Theme::errorRed),
            kpiCard(T("profit"), money(r.totalBenefice), QStringLiteral("trending_up"), Theme::brandDark),
            kpiCard(T("number_of_orders"), QString::number(r.nombreCommandes), QStringLiteral("receipt_long"), Theme::slateDark)};
        // Two per row, each (width − 52) ÷ 2 wide.
        const int cardWidth = qMax(120, (width - 52) / 2);
        for (int i = 0; i < cards.size(); ++i) {
            cards[i]->setFixedWidth(cardWidth);
            // The index gives row and column: cards 0 and 1 fill row 0, 2 and 3 row 1, and the
            // fifth stands alone at the left of row 2.
            grid->addWidget(cards[i], i / 2, i % 2, Qt::AlignLeft);
        }
        parts << kpis;

        Card* gros = card(QStringLiteral("wholesaleCard"));
        auto* gl = static_cast<QVBoxLayout*>(gros->layout());
        gl->addWidget(text(T("wholesale_sales"), CheckoutUiTheme::title(15)));
        gl->addWidget(statRow(T("wholesale_orders"), QString::number(r.nombreCommandesEnGros)));
        gl->addWidget(statRow(T("sales_with_wholesale_price"), money(r.totalLignesPrixGros)));
        parts << gros;

        // This heading appears even when no payment method has an amount, whereas the two sections
        // below vanish with their lists.
        parts << CheckoutUiTheme::sheetSectionTitle(T("payment_modes"));
        for (const auto& [methode, montant] : r.parMethode) parts << statRow(PaiementLabels::methodLabel(methode), money(montant));

        if (!r.paiementsAnterieurs.empty()) {
            parts << CheckoutUiTheme::sheetSectionTitle(T("prior_order_payments_title"));
            for (const auto& p : r.paiementsAnterieurs) parts << statRow(F::priorPaymentLabel(p), money(p.montant));
        }
        if (!r.articlesParQuantite.empty()) {
            parts << CheckoutUiTheme::sheetSectionTitle(T("most_sold_products_quantity"));
            // Bounded by the list's own size, so a period with fewer products than the summary's
            // limit shows just those. The order is taken as delivered; nothing is sorted here.
            const size_t n = std::min<size_t>(F::mostSoldInSummary, r.articlesParQuantite.size());
            for (size_t i = 0; i < n; ++i) {
                const auto& a = r.articlesParQuantite[i];
                parts << rankTile(a.nom, T("quantity_sold") + QStringLiteral(": ") + F::quantityText(a.quantite), money(a.montant));
            }
        }
        return column(parts);
    }
};

// Shared by the list tabs: calls build for each element with its index from 0 and puts the
// resulting widgets in a column. An empty list gives the message alone. The builder is called
// before this returns and is not kept, so callers may capture their locals by reference.
template <typename List, typename Build>
QWidget* listTab(const List& list, Build build) {
    if (list.empty()) return centred(QStringLiteral("no_sales_found_date"));
    QList<QWidget*> cards;
    for (size_t i = 0; i < list.size(); ++i) cards << build(list[i], int(i));
    return column(cards);
}

// A card with a heading and label/value rows, used by the category, product, customer and agent
// tabs. The optional lead widget goes before the title and becomes part of the card.
QWidget* titled(const QString& name, const QString& title, const QList<std::pair<QString, QString>>& rows, QWidget* lead = nullptr) {
    Card* c = card(name);
    auto* l = static_cast<QVBoxLayout*>(c->layout());
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    if (lead) head->addWidget(lead);
    head->addWidget(text(title, CheckoutUiTheme::title(15), true), 1);
    l->addLayout(head);
    for (const auto& [label, value] : rows) l->addWidget(statRow(label, value));
    return c;
}

QWidget* rankBadge(int rank) {
    auto* b = new QLabel(QString::number(rank));
    b->setObjectName(QStringLiteral("rankBadge"));
    b->setFixedSize(28, 28);
    b->setAlignment(Qt::AlignCenter);
    b->setFont(Theme::font(12, 800));
    Theme::setLook(b, "circleBadge");
    return b;
}

// Builds the whole content of the statistics sheet: header, tab bar and one stacked page per tab.
// All five pages are built at once, so switching tabs only changes the visible page. The width is
// needed for the summary's cards, whose size is fixed before the sheet has been laid out.
QWidget* statisticsView(BottomSheet* sheet, const Boutique& shop, const QString& period, const SalesStatisticsResult& r, int width) {
    const QString devise = shop.devise;
    const auto money = [devise](qint64 v) { return Money::moneyFormat(docdb::Value(v), devise); };
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(header(sheet, T("sales_statistics"), period));
    auto* tabs = new QTabBar;
    tabs->setObjectName(QStringLiteral("reportTabs"));
    tabs->setUsesScrollButtons(true);
    tabs->setExpanding(false);
    tabs->setDrawBase(false);
    Theme::setLook(tabs, "underline");
    // The order of these keys must match the order in which pages are added to the stack below,
    // since a tab finds its page by index alone. A new tab needs its page at the same position.
    for (const char* key : {"global_summary", "sales_by_category", "top_10_products", "revenue_by_client", "revenue_by_agent"})
        tabs->addTab(T(key));
    l->addWidget(tabs);
    l->addWidget(divider());
    auto* stack = new QStackedWidget;
    stack->setObjectName(QStringLiteral("reportTabViews"));
    stack->addWidget(SummaryTab::build(devise, r, width));
    stack->addWidget(listTab(r.categories, [&](const SalesCategoryStat& c, int) {
        // The percentage is the category's amount against the total of the lines, not against the
        // amount paid shown in the summary.
        QList<std::pair<QString, QString>> rows{{T("quantity_sold"), F::quantityText(c.quantite)},
                                                {T("total_amount"), money(c.montant)},
                                                {T("percentage"), F::percentText(c.montant, r.totalLignes)}};
        // Left out at zero, so a category without wholesale lines has three rows instead of four.
        if (c.lignesPrixGros > 0) rows.push_back({T("lines_with_wholesale_price"), QString::number(c.lignesPrixGros)});
        return titled(QStringLiteral("categoryCard"), c.nom, rows);
    }));
    // Copies the leading products, at most the limit, because listTab shows everything it is
    // given. The smaller of limit and size keeps the end iterator inside the list. The ranking
    // rests on articlesParMontant already being in order.
    std::vector<SalesArticleStat> top(r.articlesParMontant.begin(),
                                      r.articlesParMontant.begin() + std::min<size_t>(F::topProducts, r.articlesParMontant.size()));
    stack->addWidget(listTab(top, [&](const SalesArticleStat& a, int i) {
        QList<std::pair<QString, QString>> rows{{T("category"), a.categorie},
                                                {T("quantity_sold"), F::quantityText(a.quantite)},
                                                {T("average_unit_price"), money(F::averageUnitPrice(a.montant, a.quantite))},
                                                {T("total_amount"), money(a.montant)}};
        // Unlike the category card, this only says that the wholesale price was applied, not on
        // how many lines.
        if (a.lignesPrixGros > 0) rows.push_back({T("wholesale_price_applied"), T("yes")});
        // The index starts at 0 and the badge at 1, so the first product is ranked 1.
        return titled(QStringLiteral("productCard"), a.nom, rows, rankBadge(i + 1));
    }));
    stack->addWidget(listTab(r.clients, [&](const SalesClientStat& c, int) {
        return titled(QStringLiteral("clientCard"), c.nom,
                      {{T("phone"), c.telephone}, {T("number_of_orders_label"), QString::number(c.commandes)},
                       {T("total_amount"), money(c.montant)}});
    }));
    stack->addWidget(listTab(r.agents, [&](const SalesAgentStat& a, int) {
        return titled(QStringLiteral("agentCard"), a.nom,
                      {{T("email"), a.email}, {T("number_of_orders_label"), QString::number(a.commandes)},
                       {T("total_amount"), money(a.montant)}});
    }));
    // Connected once tabs and pages exist. Both start at index 0, since the first tab and the
    // first page added become current by themselves, so no initial call is needed.
    QObject::connect(tabs, &QTabBar::currentChanged, stack, &QStackedWidget::setCurrentIndex);
    l->addWidget(stack, 1);
    return w;
}

// A small label-over-number tile. The warning flag turns the number red and is also set as a
// property on the widget.
QWidget* stockChip(const QString& label, qint64 value, bool warning) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("stockChip"));
    w->setProperty("warning", warning);
    // A plain QWidget does not paint a style sheet background without this attribute.
    w->setAttribute(Qt::WA_StyledBackground, true);
    const QColor color = warning ? Theme::errorRed : Theme::darkText;
    Theme::setLook(w, "chipTile");
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(10, 5, 10, 5);
    l->setSpacing(0);
    l->addWidget(text(label, CheckoutUiTheme::subtitle(10)));
    QLabel* v = text(QString::number(value), {Theme::font(14, 800), color, 0});
    v->setObjectName(QStringLiteral("stockChipValue"));
    l->addWidget(v);
    return w;
}

// One sale's effect on a product's stock: date and order number above, then the stock before, the
// quantity sold and the stock after.
QWidget* stockEntryRow(const StockHistoryEntry& e) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("stockEntry"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 8, 0, 4);
    l->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(text(F::stockDateText(e.date), CheckoutUiTheme::subtitle(12)));
    head->addStretch();
    head->addWidget(text(QStringLiteral("#") + e.numeroCommande, {Theme::font(12, 700), Theme::darkText, 0}));
    l->addLayout(head);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Converted once, so the warning is decided on the very number displayed. Only a negative
    // stock is marked: 0 is still shown in the normal colour.
    const qint64 after = qint64(e.stockApres);
    chips->addWidget(stockChip(T("stock_before"), e.stock, false));
    chips->addWidget(stockChip(T("quantity_sold_label"), qint64(e.quantite), false));
    chips->addWidget(stockChip(T("stock_after"), after, after < 0));
    chips->addStretch();
    l->addLayout(chips);
    return w;
}

// A collapsible card: the head stays visible and a tap on it shows or hides the product's entries.
// The entry rows are all built up front, so a tap only toggles one container.
QWidget* stockProductCard(const StockProduitHistory& p) {
    Card* c = card(QStringLiteral("stockProductCard"));
    auto* l = static_cast<QVBoxLayout*>(c->layout());
    auto* head = new QWidget;
    head->setCursor(Qt::PointingHandCursor);
    head->setObjectName(QStringLiteral("stockProductHead"));
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(text(p.nom, CheckoutUiTheme::title(15), true));
    if (!p.categorie.isEmpty()) texts->addWidget(text(T("category") + QStringLiteral(": ") + p.categorie, CheckoutUiTheme::subtitle(12)));
    hl->addLayout(texts, 1);
    auto* chevron = Icons::label(QStringLiteral("expand_more"), Theme::slate, 22);
    hl->addWidget(chevron);
    l->addWidget(head);
    auto* entries = new QWidget;
    entries->setObjectName(QStringLiteral("stockEntries"));
    auto* el = new QVBoxLayout(entries);
    el->setContentsMargins(0, 0, 0, 0);
    el->setSpacing(0);
    for (const auto& e : p.entries) el->addWidget(stockEntryRow(e));
    // Starts collapsed, matching the expand_more glyph the chevron was created with; the two have
    // to be changed together.
    entries->setVisible(false);
    l->addWidget(entries);
    // The captured widgets sit in the same card as the head, so they last as long as it can be
    // tapped. The glyph is chosen after the toggle and therefore reflects the new state: entries
    // now visible give expand_less.
    DebouncedTap::wrap(head, [entries, chevron] {
        entries->setVisible(!entries->isVisible());
        chevron->setText(Icons::glyph(entries->isVisible() ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
    });
    return c;
}

// Creates the sheet without opening it; the callers fill the panel first and then call open(). The
// panel's own margins and spacing are cleared so that dividers run from edge to edge, and each
// part brings its own padding.
BottomSheet* openSheet(QWidget* context, double factor, BottomSheet::Height mode) {
    auto* s = new BottomSheet(context, factor, mode);
    s->setObjectName(QStringLiteral("commandeReportSheet"));
    s->panelLayout()->setContentsMargins(0, 0, 0, 0);
    s->panelLayout()->setSpacing(0);
    return s;
}

// The width the sheet can count on before layout: the host window's, capped at the panel's
// maximum, or 390 (under the same cap) when there is no host. A window of 360 gives 360.
int widthOf(QWidget* context) {
    QWidget* host = ModalOverlay::hostWindow(context);
    return qMin(host ? host->width() : 390, BottomSheet::maxPanelWidth);
}
}  // namespace

namespace CommandeReportSheets {

// Lists one tappable tile per action, in the order given. A tap runs the action and leaves the
// sheet open, so an action that should close it has to do so itself.
BottomSheet* showActions(const QList<CommandeReportAction>& actions, QWidget* context) {
    BottomSheet* s = openSheet(context, 0.9, BottomSheet::Height::FitContent);
    QVBoxLayout* l = s->panelLayout();
    l->addWidget(header(s, T("what_to_print"), QString()));
    l->addWidget(divider());
    for (const CommandeReportAction& a : actions) {
        auto* tile = new QWidget;
        tile->setCursor(Qt::PointingHandCursor);
        tile->setObjectName(QStringLiteral("reportActionTile"));
        auto* h = new QHBoxLayout(tile);
        h->setContentsMargins(20, 10, 16, 10);
        h->setSpacing(12);
        auto* glyph = Icons::label(a.icon, Theme::brand, 22);
        glyph->setFixedSize(40, 40);
        glyph->setAlignment(Qt::AlignCenter);
        Theme::setLook(glyph, "iconTile");
        h->addWidget(glyph);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(text(a.label, {Theme::font(15, 600), Theme::darkText, 0}, true));
        // Tested for presence, not for content: an unset subtitle adds no line, while an empty
        // text still does.
        if (a.subtitle) texts->addWidget(text(*a.subtitle, CheckoutUiTheme::subtitle(12), true));
        h->addLayout(texts, 1);
        h->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 22));
        // The tile keeps its own copy of the function, so the caller's list need not outlive this
        // call. An action without a function leaves the tile without effect.
        DebouncedTap::wrap(tile, [run = a.action] {
            if (run) run();
        });
        l->addWidget(tile);
    }
    l->addSpacing(8);
    s->open();
    return s;
}

BottomSheet* showSalesStatistics(const Boutique& shop, const QString& periodLabel, const SalesStatisticsResult& result,
                                 QWidget* context) {
    BottomSheet* s = openSheet(context, 0.9, BottomSheet::Height::Exact);
    // statisticsView brings its own header and tab bar, so it is the only widget added to the
    // panel here. It needs the sheet for the header's close button.
    s->panelLayout()->addWidget(statisticsView(s, shop, periodLabel, result, widthOf(context)));
    s->open();
    return s;
}

BottomSheet* showStockHistory(const StockHistoryResult& result, const QString& periodLabel, QWidget* context) {
    BottomSheet* s = openSheet(context, 0.9, BottomSheet::Height::Exact);
    QVBoxLayout* l = s->panelLayout();
    l->addWidget(header(s, T("stock_history"), periodLabel));
    l->addWidget(divider());
    // The header stays in both cases, so an empty period can still be read and the sheet closed.
    // The message or the list takes all the remaining height.
    if (result.produits.empty()) {
        l->addWidget(centred(QStringLiteral("no_products_found_orders")), 1);
    } else {
        QList<QWidget*> cards;
        for (const auto& p : result.produits) cards << stockProductCard(p);
        l->addWidget(column(cards), 1);
    }
    s->open();
    return s;
}

}  // namespace CommandeReportSheets
