#include "dashboard/ui/month_chart.h"

#include "dashboard/ui/dashboard_charts.h"
#include "foundation/app_translations.h"
#include "ui/theme.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

const QStringList& MonthChart::monthKeys() {
    static const QStringList keys{"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    return keys;
}

const QList<int>& MonthChart::guideLines() {
    static const QList<int> at{0, 4, 5, 6};
    return at;
}

MonthChart::MonthChart(QWidget* parent) : QChartView(parent) {
    QChart* chart = DashboardCharts::begin(this, QStringLiteral("monthChart"), animationMs);
    line_ = new QLineSeries;
    QPen pen(Theme::brand);
    pen.setWidth(lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    line_->setPen(pen);
    line_->setPointsVisible(true);
    for (int m = 0; m < 12; ++m) line_->append(m, 0);

    // The months under the points, and no vertical lines.
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int m = 0; m < 12; ++m) x->append(::tr(monthKeys().at(m)), m);
    x->setRange(-0.3, 11.3);
    x->setGridLineVisible(false);
    DashboardCharts::labels(x, 11, 600);
    chart->addAxis(x, Qt::AlignBottom);

    y_ = new QValueAxis;
    y_->setGridLineVisible(false);
    y_->setLabelFormat(QStringLiteral("%d"));
    DashboardCharts::labels(y_, 11, 400);
    chart->addAxis(y_, Qt::AlignLeft);
    // The guide lines alone, as thin series under the line: the axis draws none.
    for (int at : guideLines()) {
        auto* guide = new QLineSeries;
        QPen thin(Theme::border);
        thin.setWidth(1);
        guide->setPen(thin);
        guide->append(-0.3, at);
        guide->append(11.3, at);
        chart->addSeries(guide);
        guide->attachAxis(x);
        guide->attachAxis(y_);
    }
    // The counts' line above its guides.
    chart->addSeries(line_);
    line_->attachAxis(x);
    line_->attachAxis(y_);
    DashboardCharts::finish(this, chart);
    setCounts({});
}

void MonthChart::setCounts(const DashboardCounts& year) {
    QList<QPointF> pts;
    qreal top = 0;
    int m = 0;
    for (auto it = year.begin(); it != year.end() && m < 12; ++it, ++m) {
        pts << QPointF(m, qreal(it->second));
        top = std::max(top, qreal(it->second));
    }
    for (; m < 12; ++m) pts << QPointF(m, 0);
    line_->replace(pts);
    // At most five steps: the card is short.
    const int step = std::max(1, int(std::ceil(top / 5.0)));
    const int max = std::max(6, step * int(std::ceil(top * 1.1 / step)));
    y_->setTickType(QValueAxis::TicksDynamic);
    y_->setTickAnchor(0);
    y_->setTickInterval(step);
    y_->setRange(0, max);
}

QList<QPointF> MonthChart::points() const { return line_->points(); }
