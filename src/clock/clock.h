#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <map>
#include <memory>

namespace platform {

// A pending one-shot timer; destroying or cancelling it stops it from firing.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Time and timers come through here so that timed rules are tested without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
    // Calls callback once after ms on the event loop, unless the timer is cancelled first.
    virtual std::unique_ptr<Timer> singleShot(int ms, std::function<void()> callback) = 0;
};

// Suspends the caller for ms on the given clock.
QCoro::Task<void> sleepFor(int ms, Clock& on);

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::unique_ptr<Timer> singleShot(int ms, std::function<void()> callback) override;
};

// Time stands still until advance() moves it; due timers then fire in order of their deadline.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    ~FakeClock() override;
    QDateTime now() const override { return now_; }
    std::unique_ptr<Timer> singleShot(int ms, std::function<void()> callback) override;

    void setNow(const QDateTime& t) { now_ = t; }
    // Moves time forward by ms, firing every timer that falls due, and processes the Qt events
    // those callbacks post so that resumed coroutines run before advance() returns.
    void advance(qint64 ms);
    int pendingTimers() const { return int(timers_.size()); }

private:
    struct Entry;
    friend class FakeTimer;
    QDateTime now_;
    quint64 nextSeq_ = 0;
    std::multimap<std::pair<qint64, quint64>, std::shared_ptr<Entry>> timers_;
};

}  // namespace platform
