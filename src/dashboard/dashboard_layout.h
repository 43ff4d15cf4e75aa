#pragma once

#include "foundation/device_helpers.h"

// How the dashboard is laid out for a window width: desktops keep the side menu open and fit
// the body to the window; tablets and phones scroll it, phones stack the panels and show no
// year chart.
struct DashboardLayout {
    static constexpr int tabletBottomBarWidth = 768;
    static constexpr int tabletMonthChartHeight = 220;

    DeviceType device = DeviceType::desktop;
    bool sidebar = false;        // the permanent side menu
    bool menuButton = false;     // opens the slide-out drawer
    bool bottomBar = false;
    bool userName = false;       // in the top bar
    bool scrolls = false;        // the body scrolls instead of fitting the window
    bool monthChart = false;
    int monthChartHeight = 0;    // 0: the card fills the height left
    bool stacked = false;        // the top row and the week header one above the other
    int titleSize = 20;

    static DashboardLayout forWidth(double width);
    friend bool operator==(const DashboardLayout&, const DashboardLayout&) = default;
};
