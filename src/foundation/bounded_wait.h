#pragma once

#include "clock/clock.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

// The outcome of work that keeps running after its caller has stopped waiting for it. One
// caller may wait for it a bounded time; an outcome that comes after that wait gave up goes to
// onLateOutcome instead.
class BoundedOutcome {
public:
    static std::shared_ptr<BoundedOutcome> create() { return std::shared_ptr<BoundedOutcome>(new BoundedOutcome); }

    void succeed() { settle(nullptr); }
    void fail(std::exception_ptr error) { settle(std::move(error)); }
    bool settled() const { return settled_; }
    const std::exception_ptr& error() const { return error_; }

    // Told about an outcome that arrives after the wait gave up (null: success).
    std::function<void(std::exception_ptr)> onLateOutcome;

    // True when the outcome came within ms on clock; false on the time limit.
    static QCoro::Task<bool> waitFor(std::shared_ptr<BoundedOutcome> outcome, int ms, platform::Clock& clock);

    // Nobody will wait: every outcome goes to onLateOutcome.
    void detach() { gaveUp_ = true; }

    // Starts watching task: its end settles the outcome.
    static void watch(std::shared_ptr<BoundedOutcome> outcome, QCoro::Task<void> task);

private:
    BoundedOutcome() = default;
    void settle(std::exception_ptr error);

    bool settled_ = false;
    bool gaveUp_ = false;
    std::exception_ptr error_;
    std::coroutine_handle<> waiter_;
    std::unique_ptr<platform::Timer> timer_;
};
