/*
 * Sorts screens into size classes, derives sign-in and product-grid measures from them, tests for
 * a usable network interface and reads loosely typed flags. The class functions and the grid
 * compare one width, while isTabletScreen weighs both sides and the pixel density, so the two can
 * disagree about the same screen. The sign-in measures build on isTabletScreen but look at the
 * orientation first. The network test takes its list from a process-wide source, or from the
 * device when none is set.
 */
#include "foundation/device_helpers.h"

#include "docdb/value.h"

#include <QGuiApplication>
#include <QNetworkInterface>
#include <QPointer>
#include <QScreen>

#include <algorithm>

ScreenType screenTypeForWidth(double width) {
    // Bounds are tested from the widest down and belong to the upper class: 600 is tablet, 599 is
    // mobile.
    if (width >= Breakpoints::desktop) return ScreenType::desktop;
    if (width >= Breakpoints::tablet) return ScreenType::tablet;
    if (width >= Breakpoints::watch) return ScreenType::mobile;
    return ScreenType::watch;
}

DeviceType dorvikDeviceType(double width) {
    if (width >= Breakpoints::desktop) return DeviceType::desktop;
    if (width >= Breakpoints::tablet) return DeviceType::tablet;
    return DeviceType::mobile;
}

ScreenMetrics currentScreen() {
    // None in a process without a screen (no GUI application): the list of screens is empty.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return {screen->size(), screen->devicePixelRatio()};
}

bool isTabletScreen(const QSizeF& size, std::optional<double> devicePixelRatio) {
    const double shortest = std::min(size.width(), size.height());
    const double longest = std::max(size.width(), size.height());
    if (shortest >= Breakpoints::tablet) return true;
    // The primary screen is asked only when the caller gave no ratio and the shortest side did not
    // already decide.
    const double r = devicePixelRatio ? *devicePixelRatio : currentScreen().devicePixelRatio;
    // At ratio 1.5, 533 × 853 has physical sides of about 800 × 1280 and aspect 1.6: a tablet. At
    // ratio 3, 400 × 850 is dense enough, but its aspect of 2.125 rules it out.
    const bool dense = longest * r >= 1200 && shortest * r >= 720;
    // The floor of 1 keeps a zero size, as currentScreen gives without a screen, from dividing by
    // zero.
    const double aspect = longest / std::max(shortest, 1.0);
    return dense && aspect >= 1.25 && aspect <= 1.85;
}

bool isMobile() { return isMobile(currentScreen()); }

bool isTablet() {
    const ScreenMetrics m = currentScreen();
    return isTabletScreen(m.size, m.devicePixelRatio);
}

double authCardMaxWidth(const ScreenMetrics& m) {
    // Orientation wins over the tablet test: 1024 × 768 gets 440, while 768 × 1024 gets 480. A
    // square counts as portrait.
    if (m.size.width() > m.size.height()) return 440;
    return isTabletScreen(m.size, m.devicePixelRatio) ? 480 : 420;
}

QMarginsF authScreenPadding(const ScreenMetrics& m) {
    if (m.size.width() > m.size.height()) return {24, 12, 24, 12};
    if (isTabletScreen(m.size, m.devicePixelRatio)) return {40, 28, 40, 28};
    return {10, 10, 10, 10};
}

GridSize getGridSize(double w) {
    struct Band { double below; GridSize grid; };
    // The bands must stay in ascending order, because the first one whose limit lies above the
    // width is taken. A width of 600 is not below 600, so it falls in the 768 band with 4 columns;
    // 2560 and wider get the 8 columns after the loop.
    static const Band bands[] = {
        {360, {2, 0.65}},  {480, {2, 0.68}},  {600, {3, 0.62}},  {768, {4, 0.60}},
        {1024, {5, 0.58}}, {1366, {5, 0.72}}, {1920, {6, 0.70}}, {2560, {7, 0.72}},
    };
    for (const Band& b : bands)
        if (w < b.below) return b.grid;
    return {8, 0.73};
}

QCoro::Task<bool> isNyxPrinter() { co_return false; }
QCoro::Task<bool> isSunmiV2() { co_return false; }

namespace {

NetworkInterfaceSource& interfaceSource() {
    // An empty function is the normal state and means that the device's own interfaces are read.
    static NetworkInterfaceSource source;
    return source;
}

std::optional<QList<NetworkInterfaceInfo>> deviceInterfaces() {
    const auto all = QNetworkInterface::allInterfaces();
    // Every working system lists at least its loopback: an empty list means we could not ask.
    if (all.isEmpty()) return std::nullopt;
    QList<NetworkInterfaceInfo> out;
    for (const QNetworkInterface& i : all) {
        const auto f = i.flags();
        out.append({i.name(), bool(f & QNetworkInterface::IsUp), bool(f & QNetworkInterface::IsRunning),
                    bool(f & QNetworkInterface::IsLoopBack)});
    }
    return out;
}

}  // namespace

void setNetworkInterfaceSource(NetworkInterfaceSource source) { interfaceSource() = std::move(source); }

bool anyInterfaceConnected(const std::optional<QList<NetworkInterfaceInfo>>& interfaces) {
    // Only an absent list counts as connected; a list that is present but empty answers no.
    if (!interfaces) return true;
    return std::any_of(interfaces->cbegin(), interfaces->cend(), [](const NetworkInterfaceInfo& i) {
        return i.up && i.running && !i.loopback;
    });
}

bool hasNetworkConnectivity() {
    const auto& source = interfaceSource();
    return anyInterfaceConnected(source ? source() : deviceInterfaces());
}

bool parseFirestoreBool(const docdb::Value& value, bool defaultValue) {
    // The default serves only types not listed here. A text other than "true" or "1", such as
    // "yes", reads as false even when defaultValue is true.
    switch (value.type()) {
    case docdb::Value::Type::Bool: return value.toBool();
    case docdb::Value::Type::Int: return value.toInt() != 0;
    case docdb::Value::Type::Double: return value.toDouble() != 0.0;
    case docdb::Value::Type::String: {
        const QString t = value.toString().trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1");
    }
    default: return defaultValue;
    }
}
