/*
 * Gives the dashboard's charts their common look: begin() sets up the view and returns a bare
 * chart for the caller to fill, and finish() puts it into the view.
 */
#include "dashboard/ui/dashboard_charts.h"

#include "ui/theme.h"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>

namespace DashboardCharts {

QChart* begin(QChartView* view, const QString& name, int animationMs) {
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(animationMs);
    return chart;
}

void finish(QChartView* view, QChart* chart) {
    // The view takes ownership here; until then the chart from begin() has no owner and would leak
    // if it never got this far.
    view->setChart(chart);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Theme::surface);
    // The card gives the chart its height: the view's own hint would size the page instead.
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // With the height hint ignored, this floor keeps the chart from collapsing.
    view->setMinimumHeight(120);
}

void labels(QAbstractAxis* axis, int size, int weight) {
    axis->setLineVisible(false);
    axis->setLabelsFont(Theme::font(size, weight));
    axis->setLabelsColor(Theme::slate);
}

}  // namespace DashboardCharts
