#pragma once

#include "clock/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

namespace platform {

// Fired once when a bounded wait ends, by the awaited work or by its time limit.
class WaitLatch : public QObject {
    Q_OBJECT
public:
    bool done = false;
    bool ok = false;
    void finish(bool succeeded) {
        if (done) return;
        done = true;
        ok = succeeded;
        emit fired();
    }
signals:
    void fired();
};

// Waits for task at most ms on the given clock. True when it finished without error in time;
// after a time-out the task runs on and its outcome is dropped.
QCoro::Task<bool> finishesWithin(QCoro::Task<void> task, int ms, Clock& on);

// Suspends until latch fires or ms pass on the clock (then the latch is finished as failed).
QCoro::Task<void> awaitLatch(std::shared_ptr<WaitLatch> latch, int ms, Clock& on);

}  // namespace platform
