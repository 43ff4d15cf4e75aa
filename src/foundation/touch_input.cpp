#include "foundation/touch_input.h"

#include "clock/clock.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>

TouchTapGuard& TouchTapGuard::instance() {
    static TouchTapGuard guard;
    return guard;
}

bool TouchTapGuard::run(const std::function<void()>& action) {
    const qint64 now = platform::clock().nowMs();
    if (minIntervalMs_ > 0 && lastRunMs_ >= 0 && now - lastRunMs_ < minIntervalMs_) return false;
    lastRunMs_ = now;
    if (action) action();
    return true;
}

namespace {

// Resumes on a later turn of the event loop, after the events already queued (paints included).
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<void> deferOverlayPresentation(std::function<bool()> overlayOpen) {
    co_await NextTurn{};
    co_await NextTurn{};  // the frame the first turn asked for
    for (int i = 0; i < OverlayDeferral::maxSteps && overlayOpen && overlayOpen(); ++i)
        co_await platform::sleepFor(OverlayDeferral::stepMs);
}
