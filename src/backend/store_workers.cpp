#include "backend/store_workers.h"

#include "docdb/local_client.h"

#include <QThread>

#include <algorithm>
#include <exception>

namespace backend {

StoreWorkers::StoreWorkers(Store inlineStore, QObject* parent) : QObject(parent), inline_(std::move(inlineStore)) {}

StoreWorkers::StoreWorkers(int count, const std::function<Store()>& open, QObject* parent) : QObject(parent) {
    std::vector<Store> stores;
    for (int i = 0; i < std::max(1, count); ++i) stores.push_back(open());
    share_ = std::max(1, int(stores.size()) / 2);
    for (size_t i = 0; i < stores.size(); ++i) {
        Store store = std::move(stores[i]);
        std::unique_ptr<QThread> thread(QThread::create([this, store] { serve(store); }));
        thread->setObjectName(QStringLiteral("store worker %1").arg(i + 1));
        thread->start();
        threads_.push_back(std::move(thread));
    }
}

StoreWorkers::~StoreWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t->wait();
    // Dropped here rather than on a worker: what the jobs hold belongs to this thread.
    queue_.clear();
}

void StoreWorkers::post(Job job) {
    if (threads_.empty()) {
        runInline(std::move(job), inline_);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void StoreWorkers::serve(const Store& store) {
    const int share = share_;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // The first job whose caller has room; a worker that finds none waits for a new job
            // (one ending frees its own worker, which looks again).
            std::deque<Job>::iterator next;
            wake_.wait(lock, [&] {
                if (stopping_) return true;
                next = std::find_if(queue_.begin(), queue_.end(),
                                    [&](const Job& j) { return running_.value(j.caller) < share; });
                return next != queue_.end();
            });
            if (stopping_) return;
            job = std::move(*next);
            queue_.erase(next);
            ++running_[job.caller];
        }
        // The store's own work never waits on an event; a nested loop serves any that does.
        QCoro::waitFor(attempt(std::move(job.work), store));
        {
            std::lock_guard lock(mutex_);
            if (--running_[job.caller] == 0) running_.remove(job.caller);
        }
        QMetaObject::invokeMethod(this, std::move(job.done), Qt::QueuedConnection);
    }
}

QCoro::Task<void> StoreWorkers::attempt(std::function<QCoro::Task<void>(Store)> work, Store store) {
    try {
        co_await work(std::move(store));
    } catch (const std::exception& e) {
        // A job answers its own failures; this one's request goes unanswered.
        qWarning("backend: a store worker's job failed: %s", e.what());
    } catch (...) {
        qWarning("backend: a store worker's job failed");
    }
}

QCoro::Task<void> StoreWorkers::runInline(Job job, Store store) {
    co_await attempt(std::move(job.work), std::move(store));
    job.done();
}

}  // namespace backend
