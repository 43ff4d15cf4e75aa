#include "foundation/bounded_wait.h"

#include <QTimer>

void BoundedOutcome::settle(std::exception_ptr error) {
    if (settled_) return;
    settled_ = true;
    error_ = std::move(error);
    if (timer_) timer_->cancel();
    if (gaveUp_) {
        if (onLateOutcome) onLateOutcome(error_);
        return;
    }
    if (auto h = std::exchange(waiter_, nullptr)) {
        // Resumed from the event loop, never from inside the callback that settled it (a
        // listener callback, for instance, must not see its own registration removed).
        QTimer::singleShot(0, [h] { h.resume(); });
    }
}

QCoro::Task<bool> BoundedOutcome::waitFor(std::shared_ptr<BoundedOutcome> outcome, int ms, platform::Clock& clock) {
    struct Awaiter {
        BoundedOutcome* o;
        int ms;
        platform::Clock& clock;
        bool await_ready() const noexcept { return o->settled_; }
        void await_suspend(std::coroutine_handle<> h) {
            o->waiter_ = h;
            BoundedOutcome* self = o;
            o->timer_ = clock.singleShot(ms, [self] {
                if (self->settled_) return;
                self->gaveUp_ = true;
                if (auto w = std::exchange(self->waiter_, nullptr)) w.resume();
            });
        }
        void await_resume() const noexcept {}
    };
    Awaiter awaiter{outcome.get(), ms, clock};
    co_await awaiter;
    co_return !outcome->gaveUp_;
}

void BoundedOutcome::watch(std::shared_ptr<BoundedOutcome> outcome, QCoro::Task<void> task) {
    // Detached: the frame holds the task and the outcome until the work ends.
    [](std::shared_ptr<BoundedOutcome> o, QCoro::Task<void> t) -> QCoro::Task<void> {
        std::exception_ptr error;
        try {
            co_await std::move(t);
        } catch (...) {
            error = std::current_exception();
        }
        o->settle(error);
    }(std::move(outcome), std::move(task));
}
