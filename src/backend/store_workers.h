#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

namespace docdb {
class LocalClient;
}

namespace backend {

// Where the database part of a device request runs. On the shared server: a few threads, each
// with a store of its own (its own PostgreSQL connection), taking requests from one queue, so
// that a slow request holds its own worker only while the others and the thread that accepts
// requests go on. One caller (a signed-in account) holds at most share() of the workers at once:
// his further requests wait behind his own, and another's always finds a worker he does not
// hold. On a device's embedded back end: inline, on the one store.
class StoreWorkers : public QObject {
public:
    using Store = std::shared_ptr<docdb::LocalClient>;

    // Every job runs at once on the caller's thread with this store (null: the jobs get none).
    explicit StoreWorkers(Store inlineStore, QObject* parent = nullptr);
    // count threads, each with the store open() gives; the stores are opened here, so that a
    // database that cannot be reached fails the start (open's exception goes through).
    StoreWorkers(int count, const std::function<Store()>& open, QObject* parent = nullptr);
    // Waits for the jobs that are running; those still queued are dropped unanswered.
    ~StoreWorkers() override;

    int threads() const { return int(threads_.size()); }
    // Half the workers, at least one: room for the others whatever one caller sends.
    int share() const { return share_; }

    // work runs with a worker's store, on that worker's thread, once caller holds fewer than
    // share() workers (jobs start in the order they came, a caller's in his); then gets its
    // result on the thread of this object. work must not throw (it turns its failures into
    // its result).
    template <typename T>
    void run(QString caller, std::function<QCoro::Task<T>(Store)> work, std::function<void(T)> then) {
        auto result = std::make_shared<std::optional<T>>();
        post(Job{std::move(caller), [work = std::move(work), result](Store store) { return into(work, std::move(store), result); },
                 [then = std::move(then), result] {
                     if (*result) then(std::move(**result));
                 }});
    }

private:
    struct Job {
        QString caller;
        std::function<QCoro::Task<void>(Store)> work;
        std::function<void()> done;
    };
    template <typename T>
    static QCoro::Task<void> into(std::function<QCoro::Task<T>(Store)> work, Store store,
                                  std::shared_ptr<std::optional<T>> result) {
        *result = co_await work(std::move(store));
    }
    static QCoro::Task<void> attempt(std::function<QCoro::Task<void>(Store)> work, Store store);
    static QCoro::Task<void> runInline(Job job, Store store);
    void post(Job job);
    void serve(const Store& store);

    Store inline_;
    std::vector<std::unique_ptr<QThread>> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    QHash<QString, int> running_;  // per caller, the workers his jobs hold
    int share_ = 1;
    bool stopping_ = false;
};

}  // namespace backend
