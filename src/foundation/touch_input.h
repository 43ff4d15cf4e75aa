#pragma once

#include <QCoro/QCoroTask>
#include <QTimer>

#include <coroutine>
#include <functional>

namespace platform {
class Clock;
}

// Runs tap actions at once and lets repeated taps through; a minimum interval can be set where
// a screen must not take the same tap twice (time read from the clock given, which outlives it).
class TouchTapGuard {
public:
    explicit TouchTapGuard(platform::Clock& clock) : clock_(clock) {}

    // Runs the action now unless it comes sooner than the minimum interval after the last
    // action the guard ran. Returns whether it ran.
    bool run(const std::function<void()>& action);

    void setMinIntervalMs(int ms) { minIntervalMs_ = ms; }
    int minIntervalMs() const { return minIntervalMs_; }
    void reset() { lastRunMs_ = -1; minIntervalMs_ = 0; }

private:
    platform::Clock& clock_;
    int minIntervalMs_ = 0;
    qint64 lastRunMs_ = -1;
};

// Resumes on a later turn of the event loop, after the events already queued (paints included):
// `co_await NextTurn{};`.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        QTimer::singleShot(0, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

// Completes when it is reasonable to open a dialog or sheet: after the current turn of the
// event loop and the paint it queued, then while overlayOpen() says a dialog or sheet is still
// showing, 50 ms more on clock, at most 12 times.
QCoro::Task<void> deferOverlayPresentation(platform::Clock& clock, std::function<bool()> overlayOpen = nullptr);

namespace OverlayDeferral {
inline constexpr int stepMs = 50;
inline constexpr int maxSteps = 12;
}  // namespace OverlayDeferral
