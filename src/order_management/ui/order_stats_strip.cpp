/*
 * Shows order figures as a horizontal row of painted cards, some of which turn over to a second
 * face. The strip keeps no figures of its own: it rebuilds its whole row from OrderStatsState
 * whenever that emits changed, and a tap on a card goes back to the state as the card's index.
 * Cards hold just their turning animation and which face is up, and the strip carries that face
 * over from one rebuild to the next.
 */
#include "order_management/ui/order_stats_strip.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "order_management/order_stats_state.h"
#include "ui/clear_scroll.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>

#include <cmath>

namespace {
// The row adds margins of 4 above and below, so a card needs 98 pixels. The desktop strip's 100
// just holds that; the mobile strip's 114 leaves 16 for the horizontal scroll bar.
constexpr int kCardHeight = 90;
constexpr int kMobileHeight = 114;
constexpr int kDesktopHeight = 100;
constexpr int kGap = 8;
}  // namespace

OrderStatCardView::OrderStatCardView(OrderStatCard card, QWidget* parent) : QWidget(parent), card_(std::move(card)) {
    setObjectName(QStringLiteral("orderStatCard"));
    setFixedHeight(kCardHeight);
    setMinimumWidth(120);
    setToolTip(card_.titre);
    // The hand cursor marks cards that turn or switch something. The other cards still emit
    // tapped.
    if (card_.back || card_.toggle != OrderStatCard::Toggle::none) setCursor(Qt::PointingHandCursor);
    if (card_.back) {
        flip_ = new QVariantAnimation(this);
        flip_->setDuration(500);
        flip_->setStartValue(0.0);
        flip_->setEndValue(1.0);
        connect(flip_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            const double was = turn_;
            turn_ = v.toDouble();
            // Half way round the other face comes to the front.
            if (was < 0.5 && turn_ >= 0.5) flipped_ = !flipped_;
            update();
        });
        connect(flip_, &QVariantAnimation::finished, this, [this] {
            // A full turn looks the same as none, so going back to 0 changes nothing on screen and
            // leaves the card ready for its next turn.
            turn_ = 0;
            update();
        });
    }
}

void OrderStatCardView::setFlipped(bool flipped) {
    // A card without a back cannot be left turned over. The face changes at once, with no
    // animation.
    flipped_ = flipped && card_.back;
    update();
}

void OrderStatCardView::mouseReleaseEvent(QMouseEvent* e) {
    // Qt sends the release to the widget that was pressed even if the pointer has left it, so
    // dragging off the card before letting go cancels the tap.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    if (flip_) {
        if (flip_->state() == QAbstractAnimation::Running) {
            flip_->stop();
            flipped_ = !flipped_;
            turn_ = 0;
        }
        flip_->start();
    }
    emit tapped();
}

void OrderStatCardView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A horizontal turn: the card narrows to its edge and widens again showing the other face.
    const double squeeze = std::abs(std::cos(turn_ * M_PI));
    p.translate(width() / 2.0, 0);
    // Scaling between the two translations keeps the card's vertical middle in place. At a turn of
    // 0.25 the width is about 71%; at 0.5 the cosine is 0, and the floor of 0.02 keeps the
    // transform invertible.
    p.scale(std::max(squeeze, 0.02), 1.0);
    p.translate(-width() / 2.0, 0);
    const OrderStatCard& c = shown();
    // The active border is 2 wide and half of it falls outside the path, so an inset of 1 keeps it
    // from being clipped.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(c.active ? Theme::brand : Theme::border, c.active ? 2 : 1));
    p.setBrush(Theme::surface);
    p.drawRoundedRect(box, 20, 20);
    const QRect inner = rect().adjusted(14, 10, -14, -10);
    QFont title = Theme::font(14, 700);
    QFont value = Theme::font(20, 700);
    const int lines = c.converted ? 3 : 2;
    const int titleH = QFontMetrics(title).height();
    const int valueH = QFontMetrics(value).height();
    const QFont small = Theme::font(12, 600);
    const int smallH = c.converted ? QFontMetrics(small).height() : 0;
    // Centres the lines as one block with 2 pixels between them. A 90-high card has 70 inside; if
    // the title took 17 and the value 24, the space left would be 70 - 17 - 24 - 2 = 27, so the
    // title starts 13 below the inner top.
    int y = inner.top() + (inner.height() - titleH - valueH - smallH - (lines - 1) * 2) / 2;
    p.setFont(title);
    p.setPen(Theme::slate);
    p.drawText(QRect(inner.left(), y, inner.width(), titleH), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(title).elidedText(c.titre, Qt::ElideRight, inner.width()));
    y += titleH + 2;
    p.setFont(value);
    p.setPen(c.kind == OrderStatCard::Kind::credit ? Theme::errorRed : Theme::darkText);
    p.drawText(QRect(inner.left(), y, inner.width(), valueH), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(value).elidedText(c.value, Qt::ElideRight, inner.width()));
    if (c.converted) {
        y += valueH + 2;
        p.setFont(small);
        p.setPen(Theme::brand);
        // The second amount takes inner.width() - half, so an odd width loses no pixel: 91 splits
        // into 45 and 46.
        const int half = inner.width() / 2;
        p.drawText(QRect(inner.left(), y, half, smallH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(small).elidedText(Money::formatCurrency(QStringLiteral("$"), c.us), Qt::ElideRight, half));
        p.drawText(QRect(inner.left() + half, y, inner.width() - half, smallH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(small).elidedText(Money::formatCurrency(QStringLiteral("€"), c.euro), Qt::ElideRight, inner.width() - half));
    }
}

OrderStatsStrip::OrderStatsStrip(OrderStatsState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("orderStatsStrip"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("orderStatsScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(scroll_);
    scroll_->viewport()->setAutoFillBackground(false);
    l->addWidget(scroll_);
    setFixedHeight(kDesktopHeight);
    connect(&state_, &OrderStatsState::changed, this, &OrderStatsStrip::rebuild);
    rebuild();
}

void OrderStatsStrip::setMobile(bool mobile) {
    // Repeating the current mode costs nothing, and leaves the cards and their running turns
    // alone.
    if (mobile == mobile_ && row_) return;
    mobile_ = mobile;
    setFixedHeight(mobile ? kMobileHeight : kDesktopHeight);
    rebuild();
}

QList<OrderStatCardView*> OrderStatsStrip::cards() const {
    return row_ ? row_->findChildren<OrderStatCardView*>() : QList<OrderStatCardView*>();
}

void OrderStatsStrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Mobile cards have fixed widths worked out from the strip's width, so they must be made
    // again. Desktop cards stretch with the layout.
    if (mobile_) rebuild();
}

void OrderStatsStrip::rebuild() {
    // The faces turned over stay turned when the same figures are drawn again.
    QList<bool> flipped;
    // Has to run before row_ is replaced, as cards() searches the current row. Faces are matched
    // by position, and a row showing the spinner, retry button or empty text has none to pass on.
    for (OrderStatCardView* v : cards()) flipped << v->flipped();
    row_ = new QWidget;
    row_->setObjectName(QStringLiteral("orderStatsRow"));
    auto* l = new QHBoxLayout(row_);
    l->setContentsMargins(0, 4, 0, 4);
    l->setSpacing(kGap);
    const std::vector<OrderStatCard>& cards = state_.cards();
    if (state_.loading()) {
        l->addWidget(new Spinner(24, 3, Theme::brand), 0, Qt::AlignCenter);
    } else if (state_.failed()) {
        auto* retry = new QPushButton(AppTranslations::tr(QStringLiteral("retry")));
        retry->setObjectName(QStringLiteral("statsRetry"));
        retry->setCursor(Qt::PointingHandCursor);
        connect(retry, &QPushButton::clicked, this, [this] { state_.retry(); });
        l->addWidget(retry, 0, Qt::AlignCenter);
    } else if (cards.empty()) {
        auto* none = new QLabel(AppTranslations::tr(QStringLiteral("no_statistics_available")));
        none->setObjectName(QStringLiteral("noStatistics"));
        Theme::setText(none, 12, 500, Theme::Tone::slate);
        l->addWidget(none, 0, Qt::AlignCenter);
    } else {
        const int n = int(cards.size());
        const int w = width() > 0 ? width() : 390;
        // With more than two cards each takes under half the width, so the row scrolls. At 390
        // wide, four cards get int(179.4) - 8 = 171 each; two get (390 - 8) / 2 - 8 = 183 and fit
        // side by side. The floor of 120 below applies on narrow strips.
        const int mobileWidth = n > 2 ? int(w * 0.46) : (w - kGap) / n;
        for (int i = 0; i < n; ++i) {
            auto* view = new OrderStatCardView(cards[size_t(i)]);
            if (i < flipped.size() && flipped[i]) view->setFlipped(true);
            if (mobile_) view->setFixedWidth(std::max(120, mobileWidth - kGap));
            // The index is the card's place in state_.cards(), the order this loop follows.
            connect(view, &OrderStatCardView::tapped, this, [this, i] { state_.tap(i); });
            l->addWidget(view, mobile_ ? 0 : 1);
        }
        // Takes up the spare width so that fixed-width cards stay together at the left.
        if (mobile_) l->addStretch(1);
    }
    scroll_->setHorizontalScrollBarPolicy(mobile_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(row_);  // the former row goes with it
}
