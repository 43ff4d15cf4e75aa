/*
 * Checks the timers and sleeps of the two clocks. The fake clock moves only when a test advances
 * it, so its cases are exact to the millisecond; the system clock needs the event loop to run.
 */
#include "clock/clock.h"
#include "test_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FakeClock, FiresDueTimersInDeadlineOrderAndSkipsCancelledOnes) {
    platform::FakeClock clock;
    const qint64 start = clock.nowMs();
    std::vector<std::pair<int, qint64>> fired;
    // Created first but due last, so creation order cannot pass for deadline order. Each callback
    // also reads the clock, which must show its own deadline, 100 or 300, not the 500 being
    // advanced to.
    auto late = clock.singleShot(300, [&] { fired.emplace_back(3, clock.nowMs() - start); });
    auto early = clock.singleShot(100, [&] { fired.emplace_back(1, clock.nowMs() - start); });
    auto dropped = clock.singleShot(200, [&] { fired.emplace_back(2, clock.nowMs() - start); });
    auto beyond = clock.singleShot(1000, [&] { fired.emplace_back(4, clock.nowMs() - start); });
    dropped->cancel();

    clock.advance(500);

    const std::vector<std::pair<int, qint64>> expected{{1, 100}, {3, 300}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.nowMs() - start, 500);
    EXPECT_FALSE(early->isActive());
    EXPECT_TRUE(beyond->isActive());
}

// 249 ms is one short of the 250 asked for, and the next single millisecond wakes the sleeper.
TEST(FakeClock, SleepResumesOnlyWhenTimeIsAdvancedFarEnough) {
    platform::FakeClock clock;
    bool woke = false;
    auto sleeper = [](platform::Clock& on, bool& flag) -> QCoro::Task<void> {
        co_await platform::sleepFor(250, on);
        flag = true;
    };
    auto task = sleeper(clock, woke);
    clock.advance(249);
    EXPECT_FALSE(woke);
    clock.advance(1);
    EXPECT_TRUE(woke);
    await(std::move(task));
}

// A dropped handle is a cancelled shot on the real clock too: the owner that held it may be gone.
TEST(SystemClock, ADroppedTimerNeverFires) {
    platform::SystemClock clock;
    bool fired = false;
    bool kept = false;
    clock.singleShot(0, [&] { fired = true; });
    auto held = clock.singleShot(0, [&] { kept = true; });
    QElapsedTimer waited;
    waited.start();
    while (!kept && waited.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more pass after the held timer fired gives the dropped one a further chance to show
    // itself.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(fired);
}

}  // namespace
