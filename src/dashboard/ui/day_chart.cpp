#include "dashboard/ui/day_chart.h"

#include "dashboard/ui/dashboard_charts.h"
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
    set_ = new QBarSet(QString());
    set_->setColor(Theme::figureColours().chartBar);
    set_->setBorderColor(Theme::figureColours().chartBar);
    for (int i = 0; i < 7; ++i) set_->append(0);
    series_ = new QBarSeries;
    series_->append(set_);
    chart->addSeries(series_);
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
}

void DayChart::setCounts(const DashboardCounts& week) {
    qreal top = 0;
    int i = 0;
    for (auto it = week.begin(); it != week.end() && i < 7; ++it, ++i) {
        set_->replace(i, qreal(it->second));
        top = std::max(top, qreal(it->second));
    }
    for (; i < 7; ++i) set_->replace(i, 0);
    fitScale(y_, top);
}

QList<qreal> DayChart::values() const {
    QList<qreal> out;
    for (int i = 0; i < set_->count(); ++i) out << set_->at(i);
    return out;
}

void DayChart::fitBars() {
    // The series sizes bars as a share of a day's slot: keep them 20 wide whatever the width.
    const qreal slot = chart()->plotArea().width() / 7.0;
    if (slot > 0) series_->setBarWidth(std::clamp(barWidth / slot, 0.05, 1.0));
}

void DayChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    fitBars();
}
