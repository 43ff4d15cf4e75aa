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
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // The store's own work never waits on an event; a nested loop serves any that does.
        QCoro::waitFor(attempt(std::move(job.work), store));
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
