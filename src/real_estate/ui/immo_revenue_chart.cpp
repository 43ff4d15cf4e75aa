#include "real_estate/ui/immo_revenue_chart.h"

#include "foundation/app_translations.h"
#include "ui/pos_table_ui.h"
#include "ui/rounded_bar_series.h"
#include "ui/theme.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QEasingCurve>
#include <QValueAxis>

#include <algorithm>

ImmoRevenueChart::ImmoRevenueChart(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("immoRevenueChart"));
    setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    // The hidden series only holds the axes' domain; the bars are painted with rounded tops.
    auto* set = new QBarSet(QString());
    for (int i = 0; i < 12; ++i) set->append(0);
    series_ = new QBarSeries;
    series_->append(set);
    chart->addSeries(series_);
    series_->setVisible(false);
    auto* x = new QBarCategoryAxis;
    for (const char* k : {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"})
        labels_ << AppTranslations::tr(QString::fromLatin1(k));
    x->append(labels_);
    // The axis paints its words itself: said for a check of the screen as a label's would be.
    setProperty(PosTableUi::paintedTextsProperty, labels_);
    x->setGridLineVisible(false);
    x->setLineVisible(false);
    x->setLabelsFont(Theme::font(10, 500));
    // Twelve months on a phone leave each label less room than Qt wants, and it would elide
    // them all to dots; the short names fit whole.
    x->setTruncateLabels(false);
    x->setLabelsColor(Theme::slate);
    chart->addAxis(x, Qt::AlignBottom);
    series_->attachAxis(x);
    y_ = new QValueAxis;
    y_->setLineVisible(false);
    y_->setLabelsVisible(false);
    y_->setGridLineColor(Theme::border);
    y_->setTickType(QValueAxis::TicksDynamic);
    y_->setTickAnchor(0);
    y_->setRange(0, 1);
    y_->setTickInterval(0.25);
    chart->addAxis(y_, Qt::AlignLeft);
    series_->attachAxis(y_);
    setChart(chart);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Theme::surface);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    setMinimumHeight(120);
    bars_ = new RoundedBarSeries(chart, series_);
    bars_->setColor(Theme::brand);
    bars_->setBarWidth(barWidth);
    bars_->setRadius(barRadius);
    bars_->setAnimationDuration(animationMs);
    bars_->setEasingCurve(QEasingCurve::Linear);
    bars_->setValues(QList<qreal>(12, 0));
}

QList<qreal> ImmoRevenueChart::monthValues(const QMap<QString, qint64>& parMois) {
    QList<qreal> out;
    for (int m = 1; m <= 12; ++m) out << qreal(parMois.value(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), 0));
    return out;
}

qreal ImmoRevenueChart::axisTop(const QList<qreal>& values) {
    const qreal max = values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
    return max < 1 ? 1.0 : max * 1.2;
}

void ImmoRevenueChart::setRevenus(const QMap<QString, qint64>& parMois) {
    const QList<qreal> v = monthValues(parMois);
    const qreal top = axisTop(v);
    // Never a small step over a large range on the way: the axis would lay out a tick per step.
    y_->setTickInterval(std::max(y_->tickInterval(), top / 4));
    y_->setRange(0, top);
    y_->setTickInterval(top / 4);
    bars_->setValues(v);
}

QList<qreal> ImmoRevenueChart::values() const { return bars_->values(); }
qreal ImmoRevenueChart::axisMax() const { return y_->max(); }
qreal ImmoRevenueChart::gridStep() const { return y_->tickInterval(); }
QStringList ImmoRevenueChart::monthLabels() const { return labels_; }

QRect ImmoRevenueChart::barRect(int month) const {
    const QRectF r = bars_->barRect(month);
    if (r.isEmpty()) return {};
    const QRectF inScene = chart()->mapRectToScene(r);
    return QRect(mapFromScene(inScene.topLeft()), inScene.size().toSize());
}
