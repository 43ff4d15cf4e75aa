#include "dashboard/ui/month_chart.h"

#include "dashboard/ui/dashboard_charts.h"
#include "foundation/app_translations.h"
#include "ui/theme.h"

#include <QCategoryAxis>
#include <QChart>
#include <QFontMetrics>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {
// The room the chart keeps above and below each axis label.
constexpr int labelPadding = 4;

// The step of 1, 2 or 5 times a power of ten at or above `atLeast`.
int roundStep(qreal atLeast) {
    if (atLeast <= 1) return 1;
    const qreal power = std::pow(10.0, std::floor(std::log10(atLeast)));
    for (int m : {1, 2, 5, 10})
        if (m * power >= atLeast) return int(m * power);
    return int(10 * power);
}
}  // namespace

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
    top_ = top;
    fitTicks();
}

void MonthChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    fitTicks();
}

// At most five steps, and fewer on a short card: the chart cuts to "..." every label of an axis
// whose labels are packed closer than their height.
void MonthChart::fitTicks() {
    const int row = QFontMetrics(y_->labelsFont()).height() + 2 * labelPadding;
    const int plot = height() - row;  // the months' labels take a row below
    const int steps = std::clamp(plot / (row + 2) - 1, 1, 5);
    const qreal room = std::max<qreal>(6, top_ * 1.1);
    const int step = roundStep(room / steps);
    y_->setTickType(QValueAxis::TicksDynamic);
    y_->setTickAnchor(0);
    y_->setTickInterval(step);
    y_->setRange(0, step * std::ceil(room / step));
}

QList<QPointF> MonthChart::points() const { return line_->points(); }
