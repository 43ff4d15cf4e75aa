#pragma once

#include <QString>

class QAbstractAxis;
class QChart;
class QChartView;

// What the dashboard's two charts share: no legend, background or border, changes animated, axis
// labels in the theme's type and colour.
namespace DashboardCharts {
QChart* begin(QChartView* view, const QString& name, int animationMs);
void finish(QChartView* view, QChart* chart);
void labels(QAbstractAxis* axis, int size, int weight);
}  // namespace DashboardCharts
