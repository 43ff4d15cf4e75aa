#include "backend/verification_limits.h"

#include "backend/verification_codes.h"
#include "clock/clock.h"

#include <algorithm>

namespace backend {

namespace {
constexpr qint64 kWindowMs = qint64(VerificationLimits::kWindowSecs) * 1000;

int secsUntil(qint64 at, qint64 now) { return int(std::max<qint64>(1, (at - now + 999) / 1000)); }

VerificationLimits::Refusal refusal(const char* code, qint64 at, qint64 now) {
    return VerificationLimits::Refusal{QString::fromLatin1(code), secsUntil(at, now)};
}
}  // namespace

bool VerificationLimits::Track::stale(qint64 now) const {
    return sends.empty() && failures.empty() && lockedUntil <= now;
}

void VerificationLimits::age(Track& t, qint64 now) {
    while (!t.sends.empty() && t.sends.front() + kWindowMs <= now) t.sends.pop_front();
    while (!t.failures.empty() && t.failures.front() + kWindowMs <= now) t.failures.pop_front();
}

void VerificationLimits::sweep(qint64 now) {
    if (trackedKeys() < kSweepAbove) return;
    for (auto* map : {&numbers_, &addresses_}) {
        for (auto it = map->begin(); it != map->end();) {
            age(*it, now);
            it = it->stale(now) ? map->erase(it) : std::next(it);
        }
    }
}

std::optional<VerificationLimits::Refusal> VerificationLimits::allowSend(const QString& phone, const QString& address) {
    const qint64 now = platform::clock().nowMs();
    sweep(now);
    if (auto no = allowCheck(phone, address)) return no;
    const auto found = numbers_.find(VerificationCodes::normalisePhone(phone));
    if (found != numbers_.end()) {
        Track& n = *found;
        age(n, now);
        if (qsizetype(n.sends.size()) >= kCodesPerWindow) return refusal("too_many_requests", n.sends.front() + kWindowMs, now);
        if (!n.sends.empty()) {
            const qint64 wait = qint64(kFirstWaitSecs) * 1000 << (n.sends.size() - 1);
            if (now < n.sends.back() + wait) return refusal("too_many_requests", n.sends.back() + wait, now);
        }
    }
    Track& a = addresses_[address];
    age(a, now);
    if (qsizetype(a.sends.size()) >= kSendsPerAddress) return refusal("too_many_requests", a.sends.front() + kWindowMs, now);
    a.sends.push_back(now);
    return std::nullopt;
}

void VerificationLimits::recordCode(const QString& phone) {
    const qint64 now = platform::clock().nowMs();
    Track& n = numbers_[VerificationCodes::normalisePhone(phone)];
    age(n, now);
    n.sends.push_back(now);
}

std::optional<VerificationLimits::Refusal> VerificationLimits::allowCheck(const QString& phone, const QString& address) const {
    const qint64 now = platform::clock().nowMs();
    const auto n = numbers_.constFind(VerificationCodes::normalisePhone(phone));
    if (n != numbers_.cend() && n->lockedUntil > now) return refusal("phone_locked", n->lockedUntil, now);
    const auto a = addresses_.constFind(address);
    if (a != addresses_.cend()) {
        const auto live = std::count_if(a->failures.begin(), a->failures.end(), [&](qint64 t) { return t + kWindowMs > now; });
        if (live >= kFailuresPerAddress) {
            const qint64 oldestLive = a->failures[a->failures.size() - size_t(live)];
            return refusal("too_many_requests", oldestLive + kWindowMs, now);
        }
    }
    return std::nullopt;
}

void VerificationLimits::recordFailure(const QString& phone, const QString& address) {
    const qint64 now = platform::clock().nowMs();
    sweep(now);
    Track& a = addresses_[address];
    age(a, now);
    a.failures.push_back(now);
    Track& n = numbers_[VerificationCodes::normalisePhone(phone)];
    age(n, now);
    n.failures.push_back(now);
    if (qsizetype(n.failures.size()) >= kFailuresBeforeLock) {
        n.lockedUntil = now + qint64(kLockSecs) * 1000;
        n.failures.clear();
    }
}

void VerificationLimits::recordSuccess(const QString& phone) {
    // The holder of the number has shown himself: his next code (a recovery after a
    // registration, say) need not wait.
    numbers_.remove(VerificationCodes::normalisePhone(phone));
}

}  // namespace backend
