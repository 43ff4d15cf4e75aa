#include "order_management/order_stats_cache.h"

namespace {
QString shopPrefix(const QString& shopId) { return QStringLiteral("stats_") + shopId + QLatin1Char('_'); }
}  // namespace

QString OrderStatsCache::keyFor(const QString& shopId, const QString& rest) { return shopPrefix(shopId) + rest; }

void OrderStatsCache::put(const QString& key, docdb::Map figures) { entries_[key] = std::move(figures); }

std::optional<docdb::Map> OrderStatsCache::get(const QString& key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

void OrderStatsCache::dropShop(const QString& shopId) {
    const QString prefix = shopPrefix(shopId);
    for (auto it = entries_.lower_bound(prefix); it != entries_.end() && it->first.startsWith(prefix);) it = entries_.erase(it);
}
