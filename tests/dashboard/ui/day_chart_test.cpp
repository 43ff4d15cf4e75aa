#include "dashboard/ui/day_chart.h"

#include "support/render_dir.h"
#include "ui/theme_figure_colours.h"
#include "ui_theme_once.h"

#include <QChart>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Within a little anti-aliasing of each other.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
}

// The week's bars as a person looks at them: each count's bar 20 wide with rounded top corners,
// square at its base, whole inside the plot, none for a day without orders.
TEST(DayChart, PaintsEachDaysBarWithRoundedTopsAndNothingClipped) {
    testui::installTheme();
    DayChart chart;
    chart.resize(560, 260);
    chart.show();
    const DashboardCounts week{{0, 3}, {1, 0}, {2, 12}, {3, 7}, {4, 1}, {5, 9}, {6, 4}};
    chart.setCounts(week);
    // The bars grow on the real clock.
    QTest::qWait(DayChart::animationMs + 150);
    const QImage img = chart.grab().toImage();
    EXPECT_TRUE(img.save(renders::renderDir("dashboard") + "/day_chart_bars.png"));
    const QColor bar = Theme::figureColours().chartBar;
    const QRect plot = chart.mapFromScene(chart.chart()->mapToScene(chart.chart()->plotArea())).boundingRect();
    EXPECT_EQ(chart.values(), QList<qreal>({3, 0, 12, 7, 1, 9, 4}));
    EXPECT_TRUE(chart.barRect(1).isEmpty()) << "no bar for a day without orders";
    int previousX = -1;
    for (const auto& [day, count] : week) {
        if (count == 0) continue;
        const QRect r = chart.barRect(day);
        SCOPED_TRACE(day);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_NEAR(r.width(), DayChart::barWidth, 1);
        EXPECT_GT(r.left(), previousX) << "Monday first";
        previousX = r.right();
        EXPECT_TRUE(plot.adjusted(-1, -1, 1, 1).contains(r)) << "inside the plot";
        // The top corners show what is behind the bar (the card or a grid line)...
        const int top = r.top();
        EXPECT_TRUE(near(img.pixelColor(r.left(), top), img.pixelColor(r.left() - 3, top))) << "top left rounded";
        EXPECT_TRUE(near(img.pixelColor(r.right(), top), img.pixelColor(r.right() + 3, top))) << "top right rounded";
        // ...while the bar reaches its top in the middle and stands square on its base.
        EXPECT_EQ(img.pixelColor(r.center().x(), top + 1), bar) << "drawn to its top";
        EXPECT_EQ(img.pixelColor(r.left(), r.bottom()), bar) << "square base";
        EXPECT_EQ(img.pixelColor(r.right(), r.bottom()), bar) << "square base";
    }
    // The tallest day reaches the top of the scale, not past it.
    EXPECT_LE(std::abs(chart.barRect(2).top() - plot.top()), 1);
    EXPECT_LT(chart.barRect(4).height(), chart.barRect(0).height());
}

}  // namespace
