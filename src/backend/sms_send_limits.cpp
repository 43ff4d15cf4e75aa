/*
 * Holds the times of recent sends for each caller and each enterprise in a sliding window, and
 * refuses when either is full. allow drops expired times, tests both budgets, then records the
 * time in both, so a refused send is not counted.
 */
#include "backend/sms_send_limits.h"

#include "clock/clock.h"

#include <algorithm>

namespace backend {

namespace {
constexpr qint64 kWindowMs = qint64(SmsSendLimits::kWindowSecs) * 1000;

// Rounded up, at least 1: 1001 ms left gives 2 seconds.
int secsUntil(qint64 at, qint64 now) { return int(std::max<qint64>(1, (at - now + 999) / 1000)); }
}  // namespace

void SmsSendLimits::age(Times& t, qint64 now) {
    while (!t.empty() && t.front() + kWindowMs <= now) t.pop_front();
}

void SmsSendLimits::sweep(qint64 now) {
    if (trackedKeys() < kSweepAbove) return;
    for (auto* map : {&callers_, &enterprises_}) {
        for (auto it = map->begin(); it != map->end();) {
            age(*it, now);
            it = it->empty() ? map->erase(it) : std::next(it);
        }
    }
}

std::optional<int> SmsSendLimits::allow(const QString& uid, const QString& entrepriseId) {
    const qint64 now = platform::clock().nowMs();
    // Must come before mine is taken, since the sweep erases entries.
    sweep(now);
    Times& mine = callers_[uid];
    age(mine, now);
    if (qsizetype(mine.size()) >= kPerCaller) return secsUntil(mine.front() + kWindowMs, now);
    // Callers without an enterprise share no budget with each other.
    Times* shared = nullptr;
    if (!entrepriseId.isEmpty()) {
        shared = &enterprises_[entrepriseId];
        age(*shared, now);
        if (qsizetype(shared->size()) >= kPerEnterprise) return secsUntil(shared->front() + kWindowMs, now);
    }
    mine.push_back(now);
    if (shared) shared->push_back(now);
    return std::nullopt;
}

}  // namespace backend
