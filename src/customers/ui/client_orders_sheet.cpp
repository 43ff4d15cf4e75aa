/*
 * Frames a customer's orders in a modal sheet: a header built once, over a detail view that the
 * caller makes and hands in. The constructor reads the selected customer a single time, so the
 * labels don't follow a later selection. ModalOverlay supplies the overlay, and the overrides here
 * place the panel, tell which points lie outside it and draw its background. layoutContent()
 * stores the corner radius and shape that paintEvent() uses, so layout has to come before
 * painting.
 */
#include "customers/ui/client_orders_sheet.h"

#include "customers/client_detail_state.h"
#include "customers/client_page_rules.h"
#include "customers/client_page_state.h"
#include "customers/ui/client_detail_view.h"
#include "foundation/app_translations.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* iconButton(const QString& icon, const QString& tooltip, const QString& name) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, Theme::slateDark, 22));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
}  // namespace

ClientOrdersSheet::ClientOrdersSheet(ClientDetailState& state, ClientDetailView* view, std::function<void()> openCompte,
                                     QWidget* host)
    : ModalOverlay(host), panel_(new QWidget(this)), view_(view) {
    setObjectName(QStringLiteral("clientOrdersSheet"));
    panel_->setObjectName(QStringLiteral("clientOrdersSheetPanel"));
    auto* l = new QVBoxLayout(panel_);
    l->setContentsMargins(0, 8, 0, 0);
    l->setSpacing(0);
    l->addWidget(HeadingKit::sheetHandle(), 0, Qt::AlignHCenter);

    const std::optional<Customer>& c = state.page().selectedClient();
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("clientOrdersSheetHeader"));
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(16, 8, 8, 8);
    h->setSpacing(10);
    h->addWidget(Icons::label(QStringLiteral("receipt_long"), Theme::brand, 26));
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    // Plain text keeps a name holding characters such as < or & from being read as markup.
    auto* title = new QLabel(c ? c->nom : T("orders"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    Theme::setText(title, 17, 800, Theme::Tone::ink);
    // A missing phone and an empty one are treated alike: the subtitle then shows the order
    // history label.
    const bool phone = c && c->telephone && !c->telephone->isEmpty();
    auto* subtitle = new QLabel(phone ? *c->telephone : T("order_history"));
    subtitle->setTextFormat(Qt::PlainText);
    Theme::setText(subtitle, 13, 500, Theme::Tone::slate);
    names->addWidget(title);
    names->addWidget(subtitle);
    h->addLayout(names, 1);
    // Without a callback, a customer or the shop's account option, compte_ stays null, so callers
    // of compteButton() must allow for that.
    if (openCompte && c && state.shop().compteClient) {
        compte_ = iconButton(QStringLiteral("account_balance_wallet"), T("open_compte_client"), QStringLiteral("openCompteClientButton"));
        connect(compte_, &QToolButton::clicked, this, [this, openCompte] {
            close();
            openCompte();
        });
        h->addWidget(compte_);
    }
    close_ = iconButton(QStringLiteral("close"), T("close"), QStringLiteral("closeOrdersSheetButton"));
    connect(close_, &QToolButton::clicked, this, [this] { close(); });
    h->addWidget(close_);
    l->addWidget(header);
    // Moving the view under the panel gives it a Qt parent, so it is destroyed with the sheet.
    view_->setParent(panel_);
    l->addWidget(view_, 1);
}

bool ClientOrdersSheet::mobile() const { return ListPageViews::windowIsMobile(parentWidget() ? parentWidget() : this); }

void ClientOrdersSheet::layoutContent() {
    const ClientPageRules::OrdersSheet s = ClientPageRules::ordersSheet(size(), mobile());
    panel_->setGeometry(s.rect);
    radius_ = s.radius;
    topOnly_ = s.topCornersOnly;
    update();
}

bool ClientOrdersSheet::onScrim(const QPoint& pos) const { return !panel_->geometry().contains(pos); }

void ClientOrdersSheet::paintEvent(QPaintEvent* e) {
    ModalOverlay::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = panel_->geometry();
    QPainterPath path;
    path.addRoundedRect(r, radius_, radius_);
    // The rectangle over the lower half squares the bottom corners: on a panel 600 high it covers
    // 300 to 600, while the rounded top shows above it.
    if (topOnly_) path.addRect(r.adjusted(0, r.height() / 2, 0, 0));
    // The two shapes overlap; with the default odd-even rule the shared area would be left
    // unpainted.
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path.simplified(), Theme::surface);
}
