/*
 * Pins the limits used to classify screens and size grids, the reading of stored booleans and the
 * network check, then the timing of the tap guard and of the overlay deferral. The size tests are
 * tables with values on and just beside each limit. The timed tests hand the code a FakeClock
 * owned by the fixture, so they need no real delay. The network test swaps a source shared by the
 * whole process and must remove it before it ends.
 */
#include "foundation/device_helpers.h"
#include "foundation/touch_input.h"

#include "clock/clock.h"
#include "docdb/value.h"
#include "test_util.h"
#include "wait_until.h"


#include <gtest/gtest.h>

namespace {

// Each limit belongs to the band above it: 299.9 is a watch and 300 a mobile. The device type has
// no watch, so widths below 300 count as mobile there.
TEST(DeviceType, FollowsTheBreakpoints) {
    struct Case { double width; ScreenType screen; DeviceType device; };
    const std::vector<Case> cases = {
        {0, ScreenType::watch, DeviceType::mobile},
        {299.9, ScreenType::watch, DeviceType::mobile},
        {300, ScreenType::mobile, DeviceType::mobile},
        {599.9, ScreenType::mobile, DeviceType::mobile},
        {600, ScreenType::tablet, DeviceType::tablet},
        {1099, ScreenType::tablet, DeviceType::tablet},
        {1100, ScreenType::desktop, DeviceType::desktop},
        {2560, ScreenType::desktop, DeviceType::desktop},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screenTypeForWidth(c.width), c.screen) << c.width;
        EXPECT_EQ(dorvikDeviceType(c.width), c.device) << c.width;
    }
}

// There are two ways to be a tablet. A shortest side of 600 is enough at ratio 1; below that, the
// physical size (logical size × ratio) must be large and the aspect must lie between 1.25 and
// 1.85, both included. 400 × 740 at ratio 3 has aspect 1.85 and passes, while 741 gives 1.8525 and
// fails. A dense phone such as 390 × 844 is kept out by its aspect alone. An empty size has no
// aspect and must give false.
TEST(IsTabletScreen, ByShortestSideOrDenseTabletShape) {
    struct Case { QSizeF size; double ratio; bool tablet; };
    const std::vector<Case> cases = {
        {{390, 844}, 3, false},    // upright phone: aspect 2.16
        {{700, 900}, 1, true},     // shortest side alone
        {{900, 600}, 1, true},
        {{500, 700}, 2, true},     // 1000 × 1400 physical, aspect 1.4
        {{500, 700}, 1, false},    // not dense enough
        {{480, 600}, 2, true},     // 960 × 1200 physical, aspect exactly 1.25
        {{400, 500}, 1.5, false},  // 600 × 750 physical
        {{400, 740}, 3, true},     // aspect exactly 1.85
        {{400, 741}, 3, false},    // just over 1.85
        {{0, 0}, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTabletScreen(c.size, c.ratio), c.tablet) << c.size.width() << "x" << c.size.height() << "@" << c.ratio;
    EXPECT_TRUE(isMobile(ScreenMetrics{{390, 844}, 3}));
}

// The rows are a landscape screen, an upright tablet and a phone. QMarginsF takes left, top,
// right, bottom, so the first row means 24 at the sides and 12 above and below.
TEST(AuthCard, WidthAndPaddingByShape) {
    struct Case { ScreenMetrics m; double width; QMarginsF padding; };
    const std::vector<Case> cases = {
        {{{1280, 800}, 1}, 440, {24, 12, 24, 12}},
        {{{800, 1280}, 1}, 480, {40, 28, 40, 28}},
        {{{390, 844}, 3}, 420, {10, 10, 10, 10}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(authCardMaxWidth(c.m), c.width);
        EXPECT_EQ(authScreenPadding(c.m), c.padding);
    }
}

// A band starts at its lower limit and ends just before the next. The limits do not all change the
// column count: at 1024 it stays 5 and only the ratio moves, from 0.58 to 0.72.
TEST(GetGridSize, BandsAtAndAroundTheirEdges) {
    struct Case { double width; GridSize grid; };
    const std::vector<Case> cases = {
        {0, {2, 0.65}},     {359.9, {2, 0.65}}, {360, {2, 0.68}},   {479, {2, 0.68}},
        {480, {3, 0.62}},   {599.9, {3, 0.62}}, {600, {4, 0.60}},   {767, {4, 0.60}},
        {768, {5, 0.58}},   {1023, {5, 0.58}},  {1024, {5, 0.72}},  {1365, {5, 0.72}},
        {1366, {6, 0.70}},  {1919, {6, 0.70}},  {1920, {7, 0.72}},  {2559, {7, 0.72}},
        {2560, {8, 0.73}},  {5000, {8, 0.73}},
    };
    for (const auto& c : cases) {
        const GridSize g = getGridSize(c.width);
        EXPECT_EQ(g.columns, c.grid.columns) << c.width;
        EXPECT_DOUBLE_EQ(g.aspectRatio, c.grid.aspectRatio) << c.width;
    }
}

TEST(BuiltInPrinters, NeverPresent) {
    EXPECT_FALSE(await(isNyxPrinter()));
    EXPECT_FALSE(await(isSunmiV2()));
}

// After the name, the flags are up, running and loopback. An interface counts only with up and
// running set and loopback clear. An empty list means offline, but a list that could not be read
// (nullopt) counts as online.
TEST(HasNetworkConnectivity, NeedsANonLoopbackInterfaceUpAndRunning) {
    using L = QList<NetworkInterfaceInfo>;
    struct Case { const char* what; std::optional<L> interfaces; bool expected; };
    const std::vector<Case> cases = {
        {"loopback only", L{{"lo", true, true, true}}, false},
        {"down", L{{"lo", true, true, true}, {"eth0", false, false, false}}, false},
        {"up, no carrier", L{{"wlan0", true, false, false}}, false},
        {"wifi up", L{{"lo", true, true, true}, {"wlan0", true, true, false}}, true},
        {"none listed", L{}, false},
        {"question failed", std::nullopt, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(anyInterfaceConnected(c.interfaces), c.expected) << c.what;
        // The lambda refers to the current case, so it is valid for this round only; the next
        // round replaces it.
        setNetworkInterfaceSource([&] { return c.interfaces; });
        EXPECT_EQ(hasNetworkConnectivity(), c.expected) << c.what;
    }
    // Removes the last lambda, whose case no longer exists, before another test can ask for the
    // interfaces.
    setNetworkInterfaceSource(nullptr);
}

// Numbers are true unless zero. Text is trimmed and compared without case, and only "true" and "1"
// are true, so "yes" gives false even with a default of true. The default serves for absent values
// and for types with no boolean reading, such as a list, whose content is not looked at.
TEST(ParseFirestoreBool, ReadsTheOldStoredForms) {
    struct Case { const char* what; docdb::Value value; bool def; bool expected; };
    const std::vector<Case> cases = {
        {"absent, default false", docdb::Value(), false, false},
        {"absent, default true", docdb::Value(), true, true},
        {"true", docdb::Value(true), false, true},
        {"false", docdb::Value(false), true, false},
        {"int 1", docdb::Value(1), false, true},
        {"int 0", docdb::Value(0), true, false},
        {"real 0.5", docdb::Value(0.5), false, true},
        {"text TRUE and a space", docdb::Value("TRUE "), false, true},
        {"text 1", docdb::Value(" 1"), false, true},
        {"text yes", docdb::Value("yes"), true, false},
        {"list", docdb::Value(docdb::Array{docdb::Value(true)}), true, true},
        {"list, default false", docdb::Value(docdb::Array{docdb::Value(true)}), false, false},
    };
    for (const auto& c : cases) EXPECT_EQ(parseFirestoreBool(c.value, c.def), c.expected) << c.what;
}

class TouchTapGuardTest : public ::testing::Test {
protected:
    // Declared before the guard because members are built in this order and the guard receives the
    // clock.
    platform::FakeClock clock;
    TouchTapGuard guard{clock};
};

TEST_F(TouchTapGuardTest, RunsEveryTapAtOnceByDefault) {
    int runs = 0;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(guard.run([&] { ++runs; }));
    EXPECT_EQ(runs, 3);
}

// The taps fall at 0, 0, 499, 500, 1000 and 1010 ms, and those at 0 (the first), 500 and 1000 run.
// A gap of exactly 500 is enough. A dropped tap does not restart the interval: otherwise the one
// at 499 would block the one at 500.
TEST_F(TouchTapGuardTest, WithAMinimumInterval_DropsTapsThatComeTooSoon) {
    guard.setMinIntervalMs(500);
    int runs = 0;
    struct Step { qint64 advanceMs; bool runs; };
    const std::vector<Step> steps = {{0, true}, {0, false}, {499, false}, {1, true}, {500, true}, {10, false}};
    for (const auto& s : steps) {
        clock.advance(s.advanceMs);
        EXPECT_EQ(guard.run([&] { ++runs; }), s.runs) << clock.nowMs();
    }
    EXPECT_EQ(runs, 3);
}

class DeferOverlayTest : public TouchTapGuardTest {};

// The check that finds no overlay is counted too: open for 3 steps means three positive checks and
// a fourth that ends the wait. With 100 steps the wait gives up after the twelfth check, and the
// presentation goes ahead although an overlay still shows.
TEST_F(DeferOverlayTest, WaitsWhileAnOverlayIsOpen_AtMostTwelveSteps) {
    struct Case { int openFor; int expectedChecks; };  // steps during which an overlay shows
    for (const Case c : {Case{0, 1}, Case{3, 4}, Case{100, 12}}) {
        int checks = 0;
        bool done = false;
        // The coroutine takes parameters instead of captures because captures live in the lambda
        // object, a temporary destroyed at the end of this statement while the coroutine is still
        // suspended.
        auto task = [](platform::Clock& on, std::function<bool()> open, bool& d) -> QCoro::Task<void> {
            co_await deferOverlayPresentation(on, std::move(open));
            d = true;
        }(clock, [&, c] { return checks++ < c.openFor; }, done);
        EXPECT_TRUE(waitUntil(clock, OverlayDeferral::stepMs, [&] { return done; }, "the deferred presentation")) << c.openFor;
        EXPECT_EQ(checks, c.expectedChecks) << c.openFor;
    }
}

TEST_F(DeferOverlayTest, ReturnsOnlyAfterTheCurrentTurn) {
    bool done = false;
    auto task = [](platform::Clock& on, bool& d) -> QCoro::Task<void> {
        co_await deferOverlayPresentation(on);
        d = true;
    }(clock, done);
    // Even with no overlay to wait for, the call must not finish synchronously.
    EXPECT_FALSE(done);
    // Two turns of the event loop must suffice. The fake clock is not advanced here, so the call
    // may not depend on a timed step.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(done);
}

}  // namespace
