/*
 * Runs one-shot callbacks either on Qt's event loop or on a clock moved by hand, and builds a
 * coroutine sleep on top of both. singleShot returns a handle that owns the pending shot, so a
 * caller that drops the handle cancels the callback. The fake clock shares an entry between its
 * queue and the handle, and advance() walks the queue in order of deadline.
 */
#include "clock/clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <coroutine>

namespace platform {

namespace {
class QtTimer : public Timer {
public:
    QtTimer(int ms, std::function<void()> cb) : timer_(new QTimer) {
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, timer_, [cb = std::move(cb)] { cb(); });
        timer_->start(ms);
    }
    // Dropping the handle cancels: a pending shot would otherwise still reach an owner that is
    // gone, since the deferred delete may come after the timer's due time.
    ~QtTimer() override {
        if (timer_) {
            timer_->stop();
            // Deletion is deferred because the handle may be destroyed from inside the timer's own
            // callback, as when a resumed sleep finishes its frame.
            timer_->deleteLater();
        }
    }
    void cancel() override {
        if (timer_) timer_->stop();
    }
    bool isActive() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};
}  // namespace

std::unique_ptr<Timer> SystemClock::singleShot(int ms, std::function<void()> callback) {
    return std::make_unique<QtTimer>(ms, std::move(callback));
}

QCoro::Task<void> sleepFor(int ms, Clock& on) {
    struct Awaiter {
        Clock& clock;
        int ms;
        std::unique_ptr<Timer>& timer;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            // The handle is stored in the suspended frame, so destroying that frame cancels the
            // timer and the coroutine is not resumed after it is gone.
            timer = clock.singleShot(ms, [h] { h.resume(); });
        }
        void await_resume() const noexcept {}
    };
    std::unique_ptr<Timer> timer;  // the frame's, not the awaiter's: the awaiter may be copied
    Awaiter awaiter{on, ms, timer};
    co_await awaiter;
}

// ---- FakeClock --------------------------------------------------------------------------------

struct FakeClock::Entry {
    std::function<void()> callback;
    bool cancelled = false;
    bool fired = false;
};

class FakeTimer : public Timer {
public:
    explicit FakeTimer(std::shared_ptr<FakeClock::Entry> e) : entry_(std::move(e)) {}
    ~FakeTimer() override { cancel(); }
    // Cancelling only marks the shared entry. It stays in the clock's queue, and in
    // pendingTimers(), until advance() reaches its deadline and discards it.
    void cancel() override {
        if (entry_) entry_->cancelled = true;
    }
    bool isActive() const override { return entry_ && !entry_->cancelled && !entry_->fired; }

private:
    std::shared_ptr<FakeClock::Entry> entry_;
};

FakeClock::FakeClock(QDateTime start) : now_(std::move(start)) {}

FakeClock::~FakeClock() = default;

std::unique_ptr<Timer> FakeClock::singleShot(int ms, std::function<void()> callback) {
    auto e = std::make_shared<Entry>();
    e->callback = std::move(callback);
    // The key is the deadline, then a sequence number, so equal deadlines fire in the order they
    // were requested: delays of 50, 20 and 50 fire second, first, third. A negative delay counts
    // as 0.
    timers_.emplace(std::make_pair(now_.toMSecsSinceEpoch() + qMax(0, ms), nextSeq_++), e);
    return std::make_unique<FakeTimer>(e);
}

void FakeClock::advance(qint64 ms) {
    const qint64 target = now_.toMSecsSinceEpoch() + ms;
    // Events already posted run before any timer fires, so the timers they request at the current
    // time can still fall due in this call.
    QCoreApplication::processEvents();  // does nothing on a thread without an event loop
    while (!timers_.empty() && timers_.begin()->first.first <= target) {
        // The front is read afresh on each turn because callbacks may add timers: in advance(200),
        // a callback due at 100 that asks for 50 more sees its new timer fire at 150.
        auto it = timers_.begin();
        const qint64 due = it->first.first;
        auto entry = it->second;
        // The entry leaves the queue before its callback runs, and the local shared pointer keeps
        // it alive even if the callback destroys the handle.
        timers_.erase(it);
        if (entry->cancelled) continue;
        // A deadline already behind the clock, possible after setNow(), fires without turning time
        // back.
        if (due > now_.toMSecsSinceEpoch()) now_ = QDateTime::fromMSecsSinceEpoch(due);
        entry->fired = true;
        entry->callback();
        QCoreApplication::processEvents();
    }
    now_ = QDateTime::fromMSecsSinceEpoch(target);
    QCoreApplication::processEvents();
}

}  // namespace platform
