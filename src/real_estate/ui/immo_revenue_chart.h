#pragma once

#include <QChartView>
#include <QList>
#include <QMap>
#include <QString>

class QBarSeries;
class QValueAxis;
class RoundedBarSeries;

// A year's paid rent month by month: twelve green bars with rounded tops over lines at each
// quarter of the axis, the months' short names under them and no amount written.
class ImmoRevenueChart : public QChartView {
    Q_OBJECT
public:
    static constexpr int barWidth = 14;
    static constexpr int barRadius = 4;
    static constexpr int animationMs = 150;
    static constexpr int labelBand = 22;

    explicit ImmoRevenueChart(QWidget* parent = nullptr);
    // "01" to "12"; a month missing draws 0.
    void setRevenus(const QMap<QString, qint64>& parMois);

    // Month i (0 for January) of the map.
    static QList<qreal> monthValues(const QMap<QString, qint64>& parMois);
    // 1.2 times the largest month; 1 when it is below 1.
    static qreal axisTop(const QList<qreal>& values);
    QList<qreal> values() const;
    qreal axisMax() const;
    qreal gridStep() const;
    QStringList monthLabels() const;
    // A month's bar as painted now, in the view's coordinates; empty for 0.
    QRect barRect(int month) const;

private:
    QBarSeries* series_;
    RoundedBarSeries* bars_;
    QValueAxis* y_;
    QStringList labels_;
};
