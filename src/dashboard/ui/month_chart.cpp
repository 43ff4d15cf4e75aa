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
    chart->addSeries(line_);

    // The months under the points, and no vertical lines.
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int m = 0; m < 12; ++m) x->append(::tr(monthKeys().at(m)), m);
    x->setRange(-0.3, 11.3);
    x->setGridLineVisible(false);
    DashboardCharts::labels(x, 11, 600);
    chart->addAxis(x, Qt::AlignBottom);
    line_->attachAxis(x);

    y_ = new QValueAxis;
    y_->setGridLineVisible(false);
    y_->setLabelFormat(QStringLiteral("%d"));
    DashboardCharts::labels(y_, 11, 400);
    chart->addAxis(y_, Qt::AlignLeft);
    line_->attachAxis(y_);
    // The guide lines alone, on an axis of their own with no labels.
    auto* guides = new QCategoryAxis;
    guides->setStartValue(guideLines().front());
    for (int i = 1; i < guideLines().size(); ++i) guides->append(QString::number(guideLines().at(i)), guideLines().at(i));
    guides->setLabelsVisible(false);
    guides->setLineVisible(false);
    guides->setGridLineColor(Theme::border);
    chart->addAxis(guides, Qt::AlignRight);
    line_->attachAxis(guides);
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
    const int step = std::max(1, int(std::ceil(top / 6.0)));
    const int max = std::max(6, step * int(std::ceil(top * 1.1 / step)));
    y_->setTickType(QValueAxis::TicksDynamic);
    y_->setTickAnchor(0);
    y_->setTickInterval(step);
    for (QAbstractAxis* a : chart()->axes(Qt::Vertical)) a->setRange(0, max);
}

QList<QPointF> MonthChart::points() const { return line_->points(); }
