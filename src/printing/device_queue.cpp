/*
 * Passes a device from holder to holder: a released key stays in slots_ while a ticket waits, so a
 * newcomer queues instead of overtaking the waiter about to resume, and it goes once none is left.
 */
#include "printing/device_queue.h"

#include <QTimer>

QCoro::Task<DeviceQueue::Lease> DeviceQueue::acquire(QString key) {
    if (slots_.count(key) == 0) {
        slots_[key];
    } else {
        Waiter waiter{this, key};
        co_await waiter;
    }
    co_return Lease(this, key);
}

void DeviceQueue::release(const QString& key) {
    auto it = slots_.find(key);
    if (it == slots_.end()) return;
    if (it->second.empty()) {
        slots_.erase(it);
        return;
    }
    const std::coroutine_handle<> next = it->second.front();
    it->second.pop_front();
    // Resumed from the event loop, not inside the releasing coroutine's frame.
    QTimer::singleShot(0, [next] { next.resume(); });
}
