#include "platform/wait_latch.h"

#include "errors/what_of.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWaitLatch, "dorvik.platform.wait")

namespace platform {

QCoro::Task<void> awaitLatch(std::shared_ptr<WaitLatch> latch, int ms, Clock& on) {
    if (latch->done) co_return;
    auto timer = on.singleShot(ms, [latch] { latch->finish(false); });
    co_await qCoro(latch.get(), &WaitLatch::fired);
    timer->cancel();
}

QCoro::Task<bool> finishesWithin(QCoro::Task<void> task, int ms, Clock& on) {
    auto latch = std::make_shared<WaitLatch>();
    auto runner = [](QCoro::Task<void> t, std::shared_ptr<WaitLatch> l) -> QCoro::Task<void> {
        bool ok = true;
        try {
            co_await std::move(t);
        } catch (...) {
            // The caller is told it failed; what failed is the task's to report.
            qCDebug(lcWaitLatch) << "an awaited task failed:" << dorvik::whatOf(std::current_exception());
            ok = false;
        }
        l->finish(ok);
    };
    // Destroying an unfinished task detaches it: the runner completes on its own later.
    auto running = runner(std::move(task), latch);
    co_await awaitLatch(latch, ms, on);
    co_return latch->ok;
}

}  // namespace platform
