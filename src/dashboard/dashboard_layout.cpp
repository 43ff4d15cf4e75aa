/*
 * Turns a window width into a complete layout: the device type picks a case, which sets only what
 * differs from the struct's defaults.
 */
#include "dashboard/dashboard_layout.h"

DashboardLayout DashboardLayout::forWidth(double width) {
    DashboardLayout l;
    l.device = dorvikDeviceType(width);
    switch (l.device) {
    case DeviceType::desktop:
        l.sidebar = true;
        l.bottomBar = true;
        l.userName = true;
        l.monthChart = true;
        break;
    case DeviceType::tablet:
        l.menuButton = true;
        // The limit is inclusive: a tablet window of 768 has the bottom bar, one of 767 does not.
        l.bottomBar = width >= tabletBottomBarWidth;
        l.userName = true;
        l.scrolls = true;
        l.monthChart = true;
        l.monthChartHeight = tabletMonthChartHeight;
        break;
    case DeviceType::mobile:
        l.menuButton = true;
        l.scrolls = true;
        l.stacked = true;
        l.titleSize = 17;
        break;
    }
    return l;
}
