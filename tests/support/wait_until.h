#pragma once

// Waiting in a test: for a condition, the event loop running, up to a deadline in wall-clock
// seconds. A passing test is done long before the deadline; a slow or busy machine only makes
// it wait longer, where a count of loop turns would run out and fail.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <source_location>

namespace test_wait {

inline constexpr int kDeadlineSeconds = 30;

// One turn: a short nested event loop, as the application's own loop would run. It handles what
// is pending and what arrives meanwhile (a reply, a thread's result), sleeping rather than
// spinning the CPU the awaited work needs, and deletes what was deleteLater()'d, which
// processEvents() leaves.
inline void turn() {
    QEventLoop loop;
    QTimer::singleShot(2, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace test_wait

// Runs the event loop until done() holds; fails, naming what it waited for, once `seconds` pass.
// Use as ASSERT_TRUE(waitUntil([&] { ... }, "the saved order")).
template <typename Done>
::testing::AssertionResult waitUntil(Done&& done, const char* what, int seconds = test_wait::kDeadlineSeconds) {
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    while (!done()) {
        if (deadline.hasExpired())
            return ::testing::AssertionFailure() << "still waiting for " << what << " after " << seconds << " s";
        test_wait::turn();
    }
    return ::testing::AssertionSuccess();
}

// The same while a fake clock moves by stepMs each turn, so that the timers the code under test
// set on it fire (its bounded waits, retries, debounces).
template <typename FakeClock, typename Done>
::testing::AssertionResult waitUntil(FakeClock& clock, qint64 stepMs, Done&& done, const char* what,
                                     int seconds = test_wait::kDeadlineSeconds) {
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    while (!done()) {
        if (deadline.hasExpired())
            return ::testing::AssertionFailure() << "still waiting for " << what << " after " << seconds << " s";
        test_wait::turn();  // real work (a reply, a thread) first, before fake time moves on
        if (!done()) clock.advance(stepMs);
    }
    return ::testing::AssertionSuccess();
}

// For a fixture's wait helper whose callers go on to assert what they waited for: a timeout is
// recorded as a failure at the caller's line (the helper passes its own caller's location).
template <typename Done>
bool waitOrFail(Done&& done, const char* what, std::source_location at = std::source_location::current()) {
    const ::testing::AssertionResult waited = waitUntil(std::forward<Done>(done), what);
    if (!waited) ADD_FAILURE_AT(at.file_name(), int(at.line())) << waited.message();
    return bool(waited);
}
template <typename FakeClock, typename Done>
bool waitOrFail(FakeClock& clock, qint64 stepMs, Done&& done, const char* what,
                std::source_location at = std::source_location::current()) {
    const ::testing::AssertionResult waited = waitUntil(clock, stepMs, std::forward<Done>(done), what);
    if (!waited) ADD_FAILURE_AT(at.file_name(), int(at.line())) << waited.message();
    return bool(waited);
}

// Runs the event loop for ms of wall time whatever happens: for a check that nothing more
// arrives (no second reply, no late write), never as a wait for something that should.
inline void settleFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) test_wait::turn();
}

namespace test_wait {

// Counts what the event loop delivers, but for the turn's own timer.
class Deliveries : public QObject {
public:
    explicit Deliveries(const QObject* ownTimer) : ownTimer_(ownTimer) { QCoreApplication::instance()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent*) override {
        if (receiver != ownTimer_) ++count;
        return false;
    }

private:
    const QObject* ownTimer_;
};

}  // namespace test_wait

// Delivers what is posted (layout, show, queued signals, deleteLater) and what that posts in
// turn, until a turn of the loop delivers nothing: for a synchronous check after them. Not a
// wait for a reply, a thread or a timer still to come: those are waitUntil's. Fails at the
// caller's line if the loop never falls quiet (an animation running for ever).
inline bool settlePosted(std::source_location at = std::source_location::current()) {
    const QDeadlineTimer deadline(qint64(test_wait::kDeadlineSeconds) * 1000);
    QEventLoop loop;
    QTimer tick;
    tick.setSingleShot(true);
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    test_wait::Deliveries delivered(&tick);
    do {
        if (deadline.hasExpired()) {
            ADD_FAILURE_AT(at.file_name(), int(at.line()))
                << "the event loop still busy after " << test_wait::kDeadlineSeconds << " s";
            return false;
        }
        delivered.count = 0;
        tick.start();
        loop.exec();
    } while (delivered.count > 0);
    return true;
}
