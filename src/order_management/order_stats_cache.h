#pragma once

#include "order_management/order_stats_figures.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {
class Clock;
}

// The order screens' figures kept in memory for 30 seconds, shared by the screens of one window,
// under keys that begin with "stats_", the shop id and "_". One computation runs per key: a
// request while it runs waits for the same result. A change that the figures would hide (an
// order moved to the trash, a payment) drops every entry of its shop, and the computations of
// that shop still running store nothing. At most maxEntries are kept, the oldest dropped first.
class OrderStatsCache {
public:
    static constexpr qint64 freshMs = 30000;
    static constexpr int maxEntries = 48;
    using Compute = std::function<QCoro::Task<OrderStatsFigures>()>;
    // The figures, or none when the computation failed (nothing is cached then).
    using Done = std::function<void(std::optional<OrderStatsFigures>)>;

    explicit OrderStatsCache(const platform::Clock& clock);
    ~OrderStatsCache();

    // "stats_<shop>_<rest>"
    static QString keyFor(const QString& shopId, const QString& rest);

    // Fresh figures answer at once (done runs before this returns).
    void request(const QString& key, const Compute& compute, Done done);
    std::optional<OrderStatsFigures> fresh(const QString& key) const;
    void put(const QString& key, OrderStatsFigures figures);
    void dropShop(const QString& shopId);
    int size() const { return int(entries_.size()); }
    bool computing(const QString& key) const { return running_.count(key) > 0; }

private:
    struct Entry {
        OrderStatsFigures figures;
        qint64 computedAt = 0;
        quint64 order = 0;
    };
    struct Running;
    QCoro::Task<void> run(QString key, std::shared_ptr<Running> running, Compute compute);
    qint64 nowMs() const;

    const platform::Clock& clock_;
    std::map<QString, Entry> entries_;
    std::map<QString, std::shared_ptr<Running>> running_;
    quint64 nextOrder_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
