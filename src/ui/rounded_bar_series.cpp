/*
 * Paints animated bars over a chart's plot area. setValues() stores where the bars stand in from_
 * and their targets in to_; the animation moves progress_ from 0 to 1, and shown() blends the two
 * at each repaint. barRect() maps category and value to pixels through the anchor series, and
 * paint() draws the rounded shape. area_ caches the plot area, as the bounding rectangle and the
 * bars' upper limit.
 */
#include "ui/rounded_bar_series.h"

#include <QAbstractSeries>
#include <QChart>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
// Above the grid lines and the hidden series, below nothing the plot area holds.
constexpr qreal kZ = 20;
}  // namespace

RoundedBarSeries::RoundedBarSeries(QChart* chart, QAbstractSeries* anchor)
    : QGraphicsObject(chart), chart_(chart), anchor_(anchor), animation_(new QVariantAnimation(this)) {
    setZValue(kZ);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setEasingCurve(QEasingCurve::OutQuart);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toReal();
        update();
    });
    connect(chart_, &QChart::plotAreaChanged, this, &RoundedBarSeries::geometryMoved);
    geometryMoved();
}

void RoundedBarSeries::setColor(const QColor& c) {
    color_ = c;
    update();
}

void RoundedBarSeries::setBarWidth(qreal px) {
    barWidth_ = px;
    update();
}

void RoundedBarSeries::setRadius(qreal px) {
    radius_ = px;
    update();
}

void RoundedBarSeries::setAnimationDuration(int ms) { animation_->setDuration(ms); }

void RoundedBarSeries::setEasingCurve(const QEasingCurve& curve) { animation_->setEasingCurve(curve); }

void RoundedBarSeries::setValues(const QList<qreal>& values) {
    QList<qreal> now;
    // Read through shown() before from_, to_ or progress_ change, so a bar caught mid-move goes on
    // from where it is: between 10 and 30 at progress 0.25 it restarts at 15. Added bars rise from
    // 0.
    for (int i = 0; i < values.size(); ++i) now << (i < to_.size() ? shown(i) : 0.0);
    from_ = now;
    to_ = values;
    animation_->stop();
    // With a duration of 0 no animation runs, so progress_ goes straight to 1.
    progress_ = animation_->duration() > 0 ? 0 : 1;
    if (animation_->duration() > 0) animation_->start();
    update();
}

qreal RoundedBarSeries::shown(int i) const { return from_.value(i) + (to_.value(i) - from_.value(i)) * progress_; }

QRectF RoundedBarSeries::barRect(int i) const {
    const qreal v = shown(i);
    if (v <= 0 || i < 0 || i >= to_.size()) return {};
    const QPointF base = chart_->mapToPosition(QPointF(i, 0), anchor_);
    const QPointF top = chart_->mapToPosition(QPointF(i, v), anchor_);
    // A value past the axis's top stops at the plot area's edge rather than overflow it. Whole
    // pixels keep the sides crisp.
    const qreal y = std::round(std::max(top.y(), area_.top()));
    const qreal bottom = std::round(base.y());
    // A positive value too small to fill a pixel still gets a bar 1 px high, which tells it from
    // 0.
    if (bottom - y < 1) return QRectF(std::round(base.x() - barWidth_ / 2), bottom - 1, barWidth_, 1);
    return QRectF(std::round(base.x() - barWidth_ / 2), y, barWidth_, bottom - y);
}

QRectF RoundedBarSeries::boundingRect() const { return area_; }

void RoundedBarSeries::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color_);
    for (int i = 0; i < to_.size(); ++i) {
        const QRectF r = barRect(i);
        if (r.isEmpty()) continue;
        // Square at the base; the corners' radius shrinks for a bar lower or narrower than it.
        const qreal rad = std::min({radius_, r.height(), r.width() / 2});
        QPainterPath path;
        path.moveTo(r.bottomLeft());
        path.lineTo(r.left(), r.top() + rad);
        // Qt measures arc angles counter-clockwise from three o'clock, so 180 with a sweep of -90
        // runs clockwise from the left side to the top.
        path.arcTo(QRectF(r.left(), r.top(), 2 * rad, 2 * rad), 180, -90);
        path.lineTo(r.right() - rad, r.top());
        path.arcTo(QRectF(r.right() - 2 * rad, r.top(), 2 * rad, 2 * rad), 90, -90);
        path.lineTo(r.bottomRight());
        path.closeSubpath();
        painter->drawPath(path);
    }
    painter->restore();
}

void RoundedBarSeries::geometryMoved() {
    // Must come before area_ changes, since boundingRect() returns area_ and the scene has to know
    // the old bounds.
    prepareGeometryChange();
    area_ = chart_->plotArea();
    update();
}
