/*
 * Drops a tap that follows the last accepted one too closely, and delays an overlay with a bounded
 * wait.
 */
#include "foundation/touch_input.h"

#include "clock/clock.h"

bool TouchTapGuard::run(const std::function<void()>& action) {
    const qint64 now = clock_.nowMs();
    if (minIntervalMs_ > 0 && lastRunMs_ >= 0 && now - lastRunMs_ < minIntervalMs_) return false;
    // Stamped before the action runs, so a tap arriving during it is already measured against this
    // one.
    lastRunMs_ = now;
    if (action) action();
    return true;
}

QCoro::Task<void> deferOverlayPresentation(platform::Clock& clock, std::function<bool()> overlayOpen) {
    co_await NextTurn{};
    co_await NextTurn{};  // the frame the first turn asked for
    for (int i = 0; i < OverlayDeferral::maxSteps && overlayOpen && overlayOpen(); ++i)
        co_await platform::sleepFor(OverlayDeferral::stepMs, clock);
}
