/*
 * Draws seven counts as rounded bars on a Qt chart. A hidden series of seven zeros ties the two
 * axes to the chart, and bars_ paints over that same series, so setCounts() has just the vertical
 * scale and the values of bars_ to update. The series must join the chart before the axes are
 * attached to it.
 */
#include "dashboard/ui/day_chart.h"

#include "dashboard/ui/dashboard_charts.h"
#include "ui/rounded_bar_series.h"
#include "foundation/app_translations.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {
// Whole counts on the left axis, at least a scale of 4.
void fitScale(QValueAxis* y, qreal top) {
    // At most five steps above the minimum scale: a top of 23 gives steps of 5 up to 25, 11 gives
    // steps of 3 up to 12, and 0 gives steps of 1 up to 4.
    const int step = std::max(1, int(std::ceil(top / 5.0)));
    const int max = std::max(4, step * int(std::ceil(top / step)));
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(step);
    y->setRange(0, max);
    y->setLabelFormat(QStringLiteral("%d"));
}
}  // namespace

const QStringList& DayChart::dayKeys() {
    static const QStringList keys{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    return keys;
}

DayChart::DayChart(QWidget* parent) : QChartView(parent) {
    QChart* chart = DashboardCharts::begin(this, QStringLiteral("dayChart"), animationMs);
    // The bar series only holds the axes' domain; the bars are painted with rounded tops.
    auto* set = new QBarSet(QString());
    for (int i = 0; i < 7; ++i) set->append(0);
    series_ = new QBarSeries;
    series_->append(set);
    chart->addSeries(series_);
    series_->setVisible(false);
    auto* x = new QBarCategoryAxis;
    QStringList labels;
    for (const QString& k : dayKeys()) labels << ::tr(k);
    x->append(labels);
    x->setGridLineVisible(false);
    DashboardCharts::labels(x, 11, 600);
    chart->addAxis(x, Qt::AlignBottom);
    series_->attachAxis(x);
    y_ = new QValueAxis;
    y_->setGridLineColor(Theme::border);
    DashboardCharts::labels(y_, 11, 400);
    fitScale(y_, 0);
    chart->addAxis(y_, Qt::AlignLeft);
    series_->attachAxis(y_);
    DashboardCharts::finish(this, chart);
    bars_ = new RoundedBarSeries(chart, series_);
    bars_->setColor(Theme::figureColours().chartBar);
    bars_->setBarWidth(barWidth);
    bars_->setRadius(barRadius);
    bars_->setAnimationDuration(animationMs);
    bars_->setValues(QList<qreal>(7, 0));
}

void DayChart::setCounts(const DashboardCounts& week) {
    QList<qreal> values(7, 0);
    int i = 0;
    // Fills the bars by position without looking at the keys; entries after the seventh are left
    // out.
    for (auto it = week.begin(); it != week.end() && i < 7; ++it, ++i) values[i] = qreal(it->second);
    // The list has seven entries even for an empty week, so there is a largest one to read.
    fitScale(y_, *std::max_element(values.begin(), values.end()));
    bars_->setValues(values);
}

QList<qreal> DayChart::values() const { return bars_->values(); }

QRect DayChart::barRect(int day) const {
    const QRectF r = bars_->barRect(day);
    if (r.isEmpty()) return {};
    // Goes from the chart's coordinates to the scene's and then to the view's. The size is taken
    // over from the scene, which holds while the view is not scaled.
    const QRectF inScene = chart()->mapRectToScene(r);
    return QRect(mapFromScene(inScene.topLeft()), inScene.size().toSize());
}
