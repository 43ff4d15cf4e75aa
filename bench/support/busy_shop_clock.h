#pragma once

#include "bench_process.h"
#include "clock/clock.h"

// The system clock moved to the busy shop's last day, the time of day kept, so that a bench's
// sales land in the shop's open session whatever the day it runs. Timers are the system's.
class BusyShopClock : public platform::Clock {
public:
    BusyShopClock();
    QDateTime now() const override;
    std::unique_ptr<platform::Timer> singleShot(int ms, std::function<void()> callback) override;

private:
    qint64 days_ = 0;
    platform::SystemClock system_;
};

// Sets a BusyShopClock as the bench process's clock for as long as it is held.
class BusyShopClockScope {
public:
    BusyShopClockScope() { benchProcess().useClock(&clock_); }
    ~BusyShopClockScope() { benchProcess().useClock(nullptr); }
    BusyShopClockScope(const BusyShopClockScope&) = delete;
    BusyShopClockScope& operator=(const BusyShopClockScope&) = delete;

private:
    BusyShopClock clock_;
};
