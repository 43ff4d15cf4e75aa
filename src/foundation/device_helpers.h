#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace docdb { class Value; }

// Screen classes and the sizes derived from them. Screens ask here instead of comparing widths
// themselves, so the breakpoints live in one place.
namespace Breakpoints {
inline constexpr double watch = 300;    // below: watch; from here: mobile
inline constexpr double tablet = 600;
inline constexpr double desktop = 1100;
}  // namespace Breakpoints

enum class ScreenType { watch, mobile, tablet, desktop };
enum class DeviceType { mobile, tablet, desktop };

// The responsive-sizing class of a width: watch below 300, mobile below 600, tablet below
// 1100, else desktop.
ScreenType screenTypeForWidth(double width);
// Desktop from 1100, tablet from 600, else mobile (there is no watch class here).
DeviceType dorvikDeviceType(double width);
inline DeviceType dorvikDeviceType(const QSizeF& size) { return dorvikDeviceType(size.width()); }

// A size in logical pixels and the pixel ratio of the screen showing it.
struct ScreenMetrics {
    QSizeF size;
    double devicePixelRatio = 1.0;
};
// The primary screen's logical size and pixel ratio; a zero size at ratio 1 when there is no
// GUI application or no screen.
ScreenMetrics currentScreen();

// Tablet by the shortest side alone (≥ 600), or by a tablet-like shape on a dense display:
// physical sides of at least 1200 × 720 and an aspect between 1.25 and 1.85.
bool isTabletScreen(const QSizeF& size, std::optional<double> devicePixelRatio = std::nullopt);
inline bool isMobile(const ScreenMetrics& m) { return !isTabletScreen(m.size, m.devicePixelRatio); }
bool isMobile();  // of the current screen
bool isTablet();  // of the current screen

// The card of the sign-in family of screens.
double authCardMaxWidth(const ScreenMetrics& m);
QMarginsF authScreenPadding(const ScreenMetrics& m);

// Layout of a product grid for an available width.
struct GridSize {
    int columns = 2;
    double aspectRatio = 0.65;  // tile width ÷ height
    friend bool operator==(const GridSize&, const GridSize&) = default;
};
GridSize getGridSize(double availableWidth);

// This platform never has a built-in terminal printer; callers take the external paths.
QCoro::Task<bool> isNyxPrinter();
QCoro::Task<bool> isSunmiV2();

// A network interface as the connectivity test sees it.
struct NetworkInterfaceInfo {
    QString name;
    bool up = false;
    bool running = false;
    bool loopback = false;
};
using NetworkInterfaceSource = std::function<std::optional<QList<NetworkInterfaceInfo>>()>;
// Tests replace the device's interface list; nullptr restores it. A source answering nullopt
// means the device could not be asked.
void setNetworkInterfaceSource(NetworkInterfaceSource source);

// Whether some interface other than loopback is up and running. Answers yes when the device
// cannot be asked, since a false "offline" blocks work. Quick and local: it does not tell
// whether the internet is reachable (that is the connectivity guard's question).
bool hasNetworkConnectivity();
bool anyInterfaceConnected(const std::optional<QList<NetworkInterfaceInfo>>& interfaces);

// Reads a yes/no flag that old documents stored as a bool, a number or a text ("true", "1").
bool parseFirestoreBool(const docdb::Value& value, bool defaultValue = false);
