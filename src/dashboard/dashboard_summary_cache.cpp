/*
 * Keeps the summaries in memory by shop and day bounds, and hands one back only while its load
 * began recently enough.
 */
#include "dashboard/dashboard_summary_cache.h"

#include "clock/clock.h"

DashboardSummaryCache::DashboardSummaryCache(const platform::Clock& clock) : clock_(clock) {}

QString DashboardSummaryCache::keyFor(const QString& shopId, const QDateTime& start, const QDateTime& end) {
    return QStringLiteral("sales_%1_%2_%3").arg(shopId).arg(start.toMSecsSinceEpoch()).arg(end.toMSecsSinceEpoch());
}

QDateTime DashboardSummaryCache::now() const { return clock_.now(); }

std::optional<SalesSummary> DashboardSummaryCache::fresh(const QString& key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    const qint64 ageUs = it->second.startedAt.msecsTo(clock_.now()) * 1000;
    // A negative age means the clock was set back, and the entry is then stale. An age of 29999 ms
    // is fresh, 30000 ms no longer.
    if (ageUs < 0 || ageUs >= freshMicroseconds) return std::nullopt;
    return it->second.summary;
}

void DashboardSummaryCache::put(const QString& key, SalesSummary summary, QDateTime startedAt) {
    entries_[key] = Entry{summary, std::move(startedAt)};
}
