#pragma once

#include "dashboard/dashboard_figures.h"

#include <QChartView>
#include <QList>

class QLineSeries;
class QScatterSeries;
class QValueAxis;

// The year's orders: a line through twelve points, January to December, of the year's counts
// (a missing month draws 0), from 0 up, with the horizontal guide lines at 0, 4, 5 and 6.
class MonthChart : public QChartView {
    Q_OBJECT
public:
    static constexpr int lineWidth = 4;
    static constexpr int animationMs = 150;
    static const QStringList& monthKeys();
    static const QList<int>& guideLines();

    explicit MonthChart(QWidget* parent = nullptr);
    void setCounts(const DashboardCounts& year);
    QList<QPointF> points() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitTicks();

    QLineSeries* line_;
    QValueAxis* y_;
    qreal top_ = 0;
};
