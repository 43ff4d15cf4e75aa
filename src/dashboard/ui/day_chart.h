#pragma once

#include "dashboard/dashboard_figures.h"

#include <QChartView>
#include <QList>

class QBarSeries;
class QValueAxis;
class RoundedBarSeries;

// The week's orders: one bar per day, Monday to Sunday, of the week's counts (a missing day
// draws 0).
class DayChart : public QChartView {
    Q_OBJECT
public:
    static constexpr int barWidth = 20;
    static constexpr int barRadius = 4;
    static constexpr int animationMs = 150;
    // The labels under the bars, Monday first.
    static const QStringList& dayKeys();

    explicit DayChart(QWidget* parent = nullptr);
    void setCounts(const DashboardCounts& week);
    QList<qreal> values() const;
    // A day's bar as painted now, in the view's coordinates; empty for a count of 0.
    QRect barRect(int day) const;

private:
    QBarSeries* series_;
    RoundedBarSeries* bars_;
    QValueAxis* y_;
};
