/*
 * Draws a pill that follows the open cash session of one shop and opens a sheet when tapped. The
 * constructor subscribes to the session; each report replaces session_ and calls refresh(), which
 * sets icon, text, tooltip and size, while paintEvent() picks its colours from the same field. A
 * shop without caisse gets no layout, labels or subscription, so the entry points test for that
 * case first.
 */
#include "checkout/ui/cash_register_app_bar_button.h"

#include "cash/caisse_watch.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

CashRegisterAppBarButton::CashRegisterAppBarButton(CashDevice device, SheetOpener openSheet, Boutique shop, bool compact,
                                                   QWidget* parent)
    : QWidget(parent), device_(std::move(device)), openSheet_(std::move(openSheet)), shop_(std::move(shop)), compact_(compact) {
    if (!shop_.caisse) {
        setFixedSize(0, 0);
        hide();
        return;
    }
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* l = new QHBoxLayout(this);
    l->setSpacing(6);
    icon_ = new QLabel(this);
    l->addWidget(icon_);
    label_ = HeadingKit::label(QString(), {Theme::font(13, 700), Qt::white, 0}, this);
    label_->setObjectName(QStringLiteral("cashPillLabel"));
    l->addWidget(label_);
    // Set to the opposite on purpose: setCompact() returns early when nothing changes, and this
    // first call must apply the margins, the label's visibility and the first refresh().
    compact_ = !compact;
    setCompact(compact);
    // Subscribed last, because the callback ends in refresh(), which writes to icon_ without a
    // null check.
    watch_ = Caisse::watchOpenSession(
        shop_,
        [this](const std::optional<Caisse>& c) {
            session_ = c;
            refresh();
        },
        {}, device_);
}

// Defined here because the header only forward-declares CaisseWatch, and the unique_ptr needs the
// full type to delete it.
CashRegisterAppBarButton::~CashRegisterAppBarButton() = default;

QString CashRegisterAppBarButton::labelText() const { return label_ && !compact_ ? label_->text() : QString(); }

void CashRegisterAppBarButton::setCompact(bool compact) {
    if (!label_ || compact == compact_) return;
    compact_ = compact;
    layout()->setContentsMargins(compact_ ? 8 : 12, 6, compact_ ? 8 : 14, 6);
    label_->setVisible(!compact_);
    refresh();
}

QColor CashRegisterAppBarButton::pillColor() const { return session_ ? Theme::alpha(Theme::onBrand, 0.18) : Theme::orange; }

void CashRegisterAppBarButton::refresh() {
    const int size = compact_ ? 24 : 20;
    icon_->setText(Icons::glyph(session_ ? QStringLiteral("point_of_sale") : QStringLiteral("lock")));
    QFont f(Theme::iconFamily());
    f.setPixelSize(size);
    icon_->setFont(f);
    // A sheet of its own still: without one the icon's label measures shorter and the pill shrinks.
    icon_->setStyleSheet(Theme::sheet(QStringLiteral("color:@onBrand;background:transparent;")));
    // In compact form the hidden label keeps its old text, so setCompact() has to refresh when the
    // pill widens again.
    if (label_ && !compact_)
        label_->setText(session_ ? Money::moneyFormat(docdb::Value(session_->expectedBalance()), shop_.devise)
                                 : ::tr(QStringLiteral("cash_session_closed")));
    setToolTip(session_ ? ::tr(QStringLiteral("cash_session_status_open")) : ::tr(QStringLiteral("cash_session_closed")));
    adjustSize();
    update();
}

void CashRegisterAppBarButton::paintEvent(QPaintEvent*) {
    if (!shop_.caisse) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the outline, which is centred on the edge. Half the height as
    // radius gives round ends: a pill 34 high is drawn 32 high with a radius of 16.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setBrush(session_ ? pillColor() : Theme::alpha(Theme::orange, 0.9));
    p.setPen(session_ ? QPen(Theme::alpha(Qt::white, 0.35), 1) : QPen(Theme::orange.darker(115), 1.5));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

void CashRegisterAppBarButton::mouseReleaseEvent(QMouseEvent* e) {
    if (!shop_.caisse || !openSheet_ || !rect().contains(e->position().toPoint())) return;
    // The lambda captures nothing and takes copies as parameters, which live in the coroutine's
    // frame, so the button may be destroyed while the sheet is still open.
    runInBackground(
        [](SheetOpener open, Boutique shop) -> QCoro::Task<void> {
            auto sheet = open(shop);
            co_await sheet;
        }(openSheet_, shop_),
        logBackgroundFailure(QStringLiteral("cash register button")));
}
