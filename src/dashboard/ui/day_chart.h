#pragma once

#include "dashboard/dashboard_figures.h"

#include <QChartView>
#include <QList>

class QBarSet;
class QBarSeries;
class QValueAxis;

// The week's orders: one bar per day, Monday to Sunday, of the week's counts (a missing day
// draws 0).
class DayChart : public QChartView {
    Q_OBJECT
public:
    static constexpr int barWidth = 20;
    static constexpr int animationMs = 150;
    // The labels under the bars, Monday first.
    static const QStringList& dayKeys();

    explicit DayChart(QWidget* parent = nullptr);
    void setCounts(const DashboardCounts& week);
    QList<qreal> values() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitBars();

    QBarSet* set_;
    QBarSeries* series_;
    QValueAxis* y_;
};
