#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <coroutine>
#include <deque>
#include <map>

// One queue per printer: a ticket holds its device from connection to last chunk, the next
// ticket for that device waits, other devices go on in parallel. Waiters resume in arrival order.
class DeviceQueue {
public:
    class Lease {
    public:
        Lease(DeviceQueue* q, QString key) : q_(q), key_(std::move(key)) {}
        Lease(Lease&& o) noexcept : q_(o.q_), key_(std::move(o.key_)) { o.q_ = nullptr; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&& o) noexcept {
            if (this != &o) {
                if (q_) q_->release(key_);
                q_ = o.q_;
                key_ = std::move(o.key_);
                o.q_ = nullptr;
            }
            return *this;
        }
        ~Lease() {
            if (q_) q_->release(key_);
        }

    private:
        DeviceQueue* q_;
        QString key_;
    };

    QCoro::Task<Lease> acquire(QString key);
    bool busy(const QString& key) const { return slots_.count(key) > 0; }

private:
    struct Waiter {
        DeviceQueue* q;
        QString key;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { q->slots_[key].push_back(h); }
        void await_resume() const noexcept {}
    };
    void release(const QString& key);

    // Present while the device is held; the handles wait behind the holder.
    std::map<QString, std::deque<std::coroutine_handle<>>> slots_;
};
