/*
 * Builds the customer detail out of widgets from the state and throws it away whenever the state
 * reports a change. Rebuild picks one content widget for the phase; only the ready phase has
 * figures, tab chips and stacked pages. A tab change is lighter: a chip click goes to the state,
 * whose signal comes back to showTab, which switches the page without building anything. Button
 * and tile taps leave through the actions given at construction. The orders model belongs to the
 * view and outlives each rebuild, while the list and its delegate are made anew.
 */
#include "customers/ui/client_detail_view.h"

#include "customers/client_page_state.h"
#include "customers/ui/commande_tile_delegate.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "ui/chip.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Plain text is forced because QLabel otherwise guesses the format, and a customer name holding
// markup would be rendered instead of shown as typed.
QLabel* text(const QString& t, int size, int weight, Theme::Tone tone, QWidget* parent = nullptr) {
    auto* l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}

// The handler is tested before the call, since calling an empty std::function throws; a button
// whose action was not supplied simply does nothing.
QPushButton* button(const QString& label, const char* look, std::function<void()> onTap) {
    auto* b = new QPushButton(label);
    Theme::setLook(b, look);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, b, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    return b;
}

// The body is resized to the viewport's width and there is no horizontal bar, so long labels wrap
// instead of running sideways. The scroll area takes ownership of the body.
QScrollArea* scrolling(QWidget* body, const QString& name) {
    auto* area = new QScrollArea;
    area->setObjectName(name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(body);
    Theme::setLook(area, "clear");
    return area;
}
}  // namespace

// The signals are connected once here and last for the view's life. The first rebuild comes last
// because it needs the root layout and the model to exist.
ClientDetailView::ClientDetailView(ClientDetailState& state, Actions actions, bool inSheet, QWidget* parent)
    : QWidget(parent), state_(state), actions_(std::move(actions)), inSheet_(inSheet), model_(new ClientCommandesModel(this)) {
    setObjectName(QStringLiteral("clientDetailView"));
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    connect(&state_, &ClientDetailState::changed, this, &ClientDetailView::rebuild);
    connect(&state_, &ClientDetailState::tabChanged, this, &ClientDetailView::showTab);
    rebuild();
}

// Money goes through the shop's currency format; otherwise the number is a quantity, so 3 gives
// "3" followed by the translated word for units.
QString ClientDetailView::valueText(qint64 value, bool money) const {
    return money ? Money::moneyFormat(docdb::Value(value), state_.shop().devise)
                 : QString::number(value) + QStringLiteral(" ") + T("units");
}

// The stretches above and below centre the message vertically. An empty icon or text adds no
// widget, which is how the failed phase shows a title alone.
QWidget* ClientDetailView::message(const QString& icon, const QString& title, const QString& body) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("clientDetailMessage"));
    auto* l = new QVBoxLayout(box);
    l->addStretch(1);
    if (!icon.isEmpty()) {
        QLabel* i = Icons::label(icon, Theme::slate, 48);
        i->setAlignment(Qt::AlignCenter);
        l->addWidget(i);
    }
    for (const QString& t : {title, body}) {
        if (t.isEmpty()) continue;
        QLabel* lab = text(t, t == title ? 16 : 14, t == title ? 700 : 500, t == title ? Theme::Tone::ink : Theme::Tone::slate);
        lab->setAlignment(Qt::AlignCenter);
        l->addWidget(lab);
    }
    l->addStretch(1);
    return box;
}

// The selected customer is optional: without one the name stays blank, and the phone line appears
// only when there is a number to show.
QWidget* ClientDetailView::header() {
    const std::optional<Customer>& c = state_.page().selectedClient();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("clientDetailHeader"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* names = new QVBoxLayout;
    names->addWidget(text(c ? c->nom : QString(), 18, 800, Theme::Tone::ink));
    if (c && c->telephone && !c->telephone->isEmpty()) names->addWidget(text(*c->telephone, 13, 500, Theme::Tone::slate));
    h->addLayout(names, 1);
    if (state_.shop().compteClient) {
        QPushButton* b = button(T("compte_client_profile"), "outlined", actions_.openCompte);
        b->setObjectName(QStringLiteral("compteClientProfileButton"));
        h->addWidget(b, 0, Qt::AlignTop);
    }
    return row;
}

QWidget* ClientDetailView::statCell(const QString& caption, const QString& value, const QColor& color) {
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("clientStatCell"));
    cell->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(cell, "paleCard");
    auto* l = new QVBoxLayout(cell);
    l->setContentsMargins(10, 8, 10, 8);
    l->setSpacing(2);
    l->addWidget(text(caption, 11, 600, Theme::Tone::slate));
    QLabel* v = text(value, 15, 800, Theme::Tone::ink);
    v->setObjectName(QStringLiteral("clientStatValue"));
    // This comes after text(), which has already applied the ink tone, so that the caller's colour
    // is the one that stays.
    Theme::setTextColor(v, color);
    l->addWidget(v);
    return cell;
}

QWidget* ClientDetailView::creditBanner() {
    const ClientOrders::Figures& f = state_.figures();
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("clientCreditBanner"));
    banner->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(banner, "dangerFramed");
    auto* l = new QVBoxLayout(banner);
    l->setContentsMargins(14, 12, 14, 12);
    auto* top = new QHBoxLayout;
    top->addWidget(text(T("remaining_credit"), 14, 700, Theme::Tone::ink), 1);
    QLabel* amount = text(Money::moneyFormat(docdb::Value(f.remainingCredit), state_.shop().devise), 16, 800, Theme::Tone::error);
    // The amount stays on one line; the caption beside it has the stretch and wraps when the width
    // runs short.
    amount->setWordWrap(false);
    top->addWidget(amount);
    l->addLayout(top);
    // The banner still states the debt to a user who may not settle it; only the two payment
    // buttons are left out.
    if (state_.maySettle()) {
        auto* buttons = new QHBoxLayout;
        QPushButton* partial = button(T("partial_payment"), "outlined", actions_.partialPayment);
        partial->setObjectName(QStringLiteral("partialPaymentButton"));
        QPushButton* all = button(T("pay_all"), "primary", actions_.payAll);
        all->setObjectName(QStringLiteral("payAllButton"));
        buttons->addWidget(partial, 1);
        buttons->addWidget(all, 1);
        l->addLayout(buttons);
    }
    return banner;
}

// One builder serves both looks: the preview has a link to the analyses and plain values, the full
// list an upper-case title and values in pills. The rank shown is the position in entries, which
// therefore must arrive already sorted.
QWidget* ClientDetailView::ranking(const QString& title, const std::vector<ClientOrders::Ranked>& entries, bool money, int count,
                                   bool preview) {
    auto* card = new QWidget;
    card->setObjectName(preview ? QStringLiteral("clientRankingPreview") : QStringLiteral("clientRankingList"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(card, "card");
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(14, 12, 14, 12);
    l->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(text(preview ? title : title.toUpper(), 14, 800, Theme::Tone::ink), 1);
    if (preview) {
        QPushButton* all = button(T("see_all_in_analyses"), "link", [this] { state_.seeAllInAnalyses(); });
        all->setObjectName(QStringLiteral("seeAllInAnalysesButton"));
        head->addWidget(all);
    }
    l->addLayout(head);
    // The count is a ceiling, not a promise: with count 3 and two entries the rows are 1 and 2.
    for (int i = 0; i < count && i < int(entries.size()); ++i) {
        auto* row = new QHBoxLayout;
        QLabel* rank = text(QString::number(i + 1), 13, 800, Theme::Tone::brand);
        rank->setFixedWidth(22);
        row->addWidget(rank);
        auto* name = new ElidedLabel(entries[size_t(i)].name);
        name->setObjectName(QStringLiteral("rankingName"));
        Theme::setText(name, 13, 600, Theme::Tone::ink);
        row->addWidget(name, 1);
        QLabel* value = text(valueText(entries[size_t(i)].value, money), 13, 700, preview ? Theme::Tone::slateDark : Theme::Tone::brand);
        value->setWordWrap(false);
        if (!preview) {
            value->setAttribute(Qt::WA_StyledBackground, true);
            Theme::setLook(value, "smallPill");
        }
        row->addWidget(value);
        l->addLayout(row);
    }
    return card;
}

// Each part appears only when it has something to show, so a customer without debt or ranked
// purchases gets an empty page. Products are ranked by quantity and categories by money, hence the
// differing flag.
QWidget* ClientDetailView::summaryPage() {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    if (state_.showsCreditBanner()) l->addWidget(creditBanner());
    const ClientOrders::Figures& f = state_.figures();
    if (!f.products.empty()) l->addWidget(ranking(T("most_purchased_products"), f.products, false, 3, true));
    if (!f.categories.empty()) l->addWidget(ranking(T("preferred_categories"), f.categories, true, 3, true));
    l->addStretch(1);
    return scrolling(body, QStringLiteral("clientSummaryScroll"));
}

// The model is refilled from the state before the new list is attached to it. The delegate is a
// child of the list and goes with it at the next rebuild.
QWidget* ClientDetailView::ordersPage() {
    model_->setCommandes(state_.commandes());
    list_ = ListPageViews::plainList(QStringLiteral("clientOrdersList"));
    list_->setModel(model_);
    tiles_ = new CommandeTileDelegate(*model_, state_.shop().devise, state_.maySettle(), list_);
    list_->setItemDelegate(tiles_);
    list_->setUniformItemSizes(true);
    connect(tiles_, &CommandeTileDelegate::tapped, this, [this](const Commande& c, CommandeTileDelegate::Hit hit) {
        using H = CommandeTileDelegate::Hit;
        // Print and open are matched by name and every other hit falls to settle, so a new kind of
        // hit must be given its own case here. Binding a reference avoids copying the
        // std::function.
        const auto& run = hit == H::print ? actions_.print : hit == H::open ? actions_.open : actions_.settle;
        if (run) run(c);
    });
    return list_;
}

QWidget* ClientDetailView::insightsPage() {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    const ClientOrders::Figures& f = state_.figures();
    if (!f.products.empty()) l->addWidget(ranking(T("most_purchased_products"), f.products, false, 5, false));
    if (!f.categories.empty()) l->addWidget(ranking(T("preferred_categories"), f.categories, true, 5, false));
    l->addStretch(1);
    return scrolling(body, QStringLiteral("clientInsightsScroll"));
}

// The old content is hidden at once but deleted later, because a rebuild may be set off by a click
// on one of its own buttons, and that widget must survive until its signal handler returns.
void ClientDetailView::rebuild() {
    if (content_) {
        root_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    // These pointers lead into the content just discarded. Only the ready phase sets them again;
    // in the others, showTab and placeCells find null and return early.
    cells_ = nullptr;
    cellWidgets_.clear();
    tabs_.clear();
    pages_ = nullptr;
    list_ = nullptr;
    tiles_ = nullptr;
    switch (state_.phase()) {
    case ClientDetailState::Phase::Loading: {
        content_ = new QWidget;
        auto* l = new QVBoxLayout(content_);
        l->addStretch(1);
        auto* spin = new Spinner(28, 3, Theme::brand);
        l->addWidget(spin, 0, Qt::AlignHCenter);
        QLabel* t = text(T("loading_orders"), 14, 500, Theme::Tone::slate);
        t->setAlignment(Qt::AlignCenter);
        l->addWidget(t);
        l->addStretch(1);
        break;
    }
    case ClientDetailState::Phase::Empty:
        content_ = message(QStringLiteral("receipt_long"), T("no_order_found"), T("client_no_orders_yet"));
        break;
    case ClientDetailState::Phase::Failed:
        content_ = message(QStringLiteral("error"), T("data_loading_error"), QString());
        break;
    case ClientDetailState::Phase::Ready: {
        content_ = new QWidget;
        auto* l = new QVBoxLayout(content_);
        l->setContentsMargins(inSheet_ ? 16 : 12, 12, inSheet_ ? 16 : 12, 12);
        l->setSpacing(10);
        if (!inSheet_) l->addWidget(header());
        const ClientOrders::Figures& f = state_.figures();
        const QString devise = state_.shop().devise;
        cellWidgets_ << statCell(T("total_purchases"), Money::moneyFormat(docdb::Value(f.totalPurchases), devise), Theme::darkText)
                     << statCell(T("orders"), QString::number(f.count), Theme::darkText)
                     << statCell(T("total_payments"), Money::moneyFormat(docdb::Value(f.totalPayments), devise), Theme::darkText);
        // A debt shows in red; zero or less shows a grey dash, so there are four cells either way
        // and the last one is the credit cell named below.
        if (f.remainingCredit > 0)
            cellWidgets_ << statCell(T("remaining_credit"), Money::moneyFormat(docdb::Value(f.remainingCredit), devise), Theme::errorRed);
        else
            cellWidgets_ << statCell(T("credit"), QStringLiteral("—"), Theme::grey);
        cellWidgets_.last()->setObjectName(QStringLiteral("clientCreditCell"));
        cells_ = new QGridLayout;
        cells_->setSpacing(8);
        l->addLayout(cells_);
        // The width may not be final yet, as when called from the constructor; resizeEvent places
        // the cells again if the column count changes.
        placeCells();
        l->addWidget(text(T("client_detail_hint"), 12, 500, Theme::Tone::slate));
        auto* tabRow = new QHBoxLayout;
        tabRow->setSpacing(8);
        for (const char* key : {"summary", "orders", "client_insights"}) {
            auto* chip = new Chip(T(key));
            // The size is read before the chip is appended, giving 0, 1 and 2. These are also the
            // page indexes, so the keys above and the addWidget calls below must keep the same
            // order.
            const int index = int(tabs_.size());
            connect(chip, &Chip::clicked, this, [this, index] { state_.setTab(index); });
            tabs_ << chip;
            tabRow->addWidget(chip);
        }
        tabRow->addStretch(1);
        l->addLayout(tabRow);
        pages_ = new QStackedWidget;
        pages_->addWidget(summaryPage());
        pages_->addWidget(ordersPage());
        pages_->addWidget(insightsPage());
        l->addWidget(pages_, 1);
        // New chips and pages know nothing of the earlier choice; the tab is kept in the state, so
        // a rebuild returns to the one that was open.
        showTab();
        break;
    }
    }
    root_->addWidget(content_);
    content_->show();
}

void ClientDetailView::showTab() {
    if (!pages_) return;
    pages_->setCurrentIndex(state_.tab());
    for (int i = 0; i < tabs_.size(); ++i) tabs_[i]->setSelected(i == state_.tab());
}

void ClientDetailView::placeCells() {
    if (!cells_) return;
    // Four in a row where they fit, else two by two.
    const int columns = width() >= 560 ? 4 : 2;
    columns_ = columns;
    // Taking a widget out of the layout does not delete it, so the same cells are placed again.
    // The fourth cell, index 3, lands at row 0, column 3 with four columns and at row 1, column 1
    // with two.
    for (QWidget* w : cellWidgets_) cells_->removeWidget(w);
    for (int i = 0; i < cellWidgets_.size(); ++i) cells_->addWidget(cellWidgets_[i], i / columns, i % columns);
}

void ClientDetailView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The cells move only when the width crosses 560: going from 500 to 540 keeps two columns and
    // does nothing, while going from 540 to 600 switches to four.
    if ((e->size().width() >= 560 ? 4 : 2) != columns_) placeCells();
}
