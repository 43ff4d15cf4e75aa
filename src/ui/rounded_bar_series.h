#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QGraphicsObject>
#include <QList>

class QAbstractSeries;
class QChart;
class QVariantAnimation;

// One bar per category with rounded top corners, painted over a chart's plot area (Qt Charts
// draws bars as plain rectangles). The chart's own series `anchor`, kept hidden, holds the axes'
// domain: bar i stands on category i, from 0 to its value.
class RoundedBarSeries : public QGraphicsObject {
    Q_OBJECT
public:
    RoundedBarSeries(QChart* chart, QAbstractSeries* anchor);

    void setColor(const QColor& c);
    void setBarWidth(qreal px);
    void setRadius(qreal px);
    void setAnimationDuration(int ms);
    // Out-quart unless told otherwise.
    void setEasingCurve(const QEasingCurve& curve);
    // Moves the bars to these values, animated from where they stand.
    void setValues(const QList<qreal>& values);
    QList<qreal> values() const { return to_; }
    // Bar i as painted now, in the chart's coordinates; empty for a value of 0.
    QRectF barRect(int i) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    qreal shown(int i) const;
    void geometryMoved();

    QChart* chart_;
    QAbstractSeries* anchor_;
    QVariantAnimation* animation_;
    QList<qreal> from_;
    QList<qreal> to_;
    qreal progress_ = 1;
    QColor color_;
    qreal barWidth_ = 20;
    qreal radius_ = 4;
    QRectF area_;
};
