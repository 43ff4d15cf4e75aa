/*
 * Keeps computed order figures for a limited time and lets simultaneous requests for one key share
 * a computation. request answers from a fresh entry, joins a running computation or starts run,
 * which stores the result and calls those waiting. dropShop removes a shop's entries and keeps its
 * running computations from storing theirs.
 */
#include "order_management/order_stats_cache.h"

#include "clock/clock.h"
#include "foundation/offline_safe.h"

#include <vector>

namespace {
// The closing underscore keeps ids apart: dropping shop 12 leaves the keys of shop 123 alone.
QString shopPrefix(const QString& shopId) { return QStringLiteral("stats_") + shopId + QLatin1Char('_'); }
}  // namespace

struct OrderStatsCache::Running {
    std::vector<Done> waiting;
    bool dropped = false;
};

OrderStatsCache::OrderStatsCache(const platform::Clock& clock) : clock_(clock) {}

// run keeps its own hold on this flag and reads it after its wait, before touching any member.
OrderStatsCache::~OrderStatsCache() { *alive_ = false; }

QString OrderStatsCache::keyFor(const QString& shopId, const QString& rest) { return shopPrefix(shopId) + rest; }

qint64 OrderStatsCache::nowMs() const { return clock_.now().toMSecsSinceEpoch(); }

std::optional<OrderStatsFigures> OrderStatsCache::fresh(const QString& key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end() || nowMs() - it->second.computedAt >= freshMs) return std::nullopt;
    return it->second.figures;
}

void OrderStatsCache::put(const QString& key, OrderStatsFigures figures) {
    // Writing a key again renews its order number, so eviction goes by last write, not last read.
    entries_[key] = Entry{std::move(figures), nowMs(), ++nextOrder_};
    while (int(entries_.size()) > maxEntries) {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.order < oldest->second.order) oldest = it;
        entries_.erase(oldest);
    }
}

void OrderStatsCache::dropShop(const QString& shopId) {
    const QString prefix = shopPrefix(shopId);
    for (auto it = entries_.lower_bound(prefix); it != entries_.end() && it->first.startsWith(prefix);) it = entries_.erase(it);
    for (auto it = running_.lower_bound(prefix); it != running_.end() && it->first.startsWith(prefix);) {
        // The coroutine shares this object and sees the flag. Erasing the key lets the next
        // request start anew instead of joining figures from before the drop.
        it->second->dropped = true;
        it = running_.erase(it);
    }
}

void OrderStatsCache::request(const QString& key, const Compute& compute, Done done) {
    if (const auto figures = fresh(key)) {
        done(*figures);
        return;
    }
    if (const auto it = running_.find(key); it != running_.end()) {
        it->second->waiting.push_back(std::move(done));
        return;
    }
    auto running = std::make_shared<Running>();
    running->waiting.push_back(std::move(done));
    // Registered before the start, as run may finish without suspending and then erases the key
    // itself.
    running_[key] = running;
    runInBackground(run(key, running, compute), logBackgroundFailure(QStringLiteral("orders.stats")));
}

QCoro::Task<void> OrderStatsCache::run(QString key, std::shared_ptr<Running> running, Compute compute) {
    const std::shared_ptr<bool> alive = alive_;
    std::optional<OrderStatsFigures> result;
    try {
        result = co_await compute();
    } catch (const std::exception&) {
        // A failure is not stored: those waiting get no figures, and the next request computes
        // again.
        result.reset();
    }
    if (!*alive) co_return;
    // After a drop the key may belong to a newer computation, so it is left alone; the callers
    // still get their result.
    if (!running->dropped) {
        running_.erase(key);
        if (result) put(key, *result);
    }
    for (const Done& d : running->waiting) d(result);
}
