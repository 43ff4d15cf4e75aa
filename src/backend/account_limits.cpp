#include "backend/account_limits.h"

#include "clock/clock.h"

#include <algorithm>

namespace backend {

namespace {
constexpr qint64 kWindowMs = qint64(AccountLimits::kWindowSecs) * 1000;

// The wait after the n-th failure beyond the free ones (n from 1).
qint64 waitMs(qsizetype n) {
    const qint64 cap = qint64(AccountLimits::kMaxWaitSecs) * 1000;
    if (n > 30) return cap;
    return std::min(cap, (qint64(AccountLimits::kFirstWaitSecs) * 1000) << (n - 1));
}
}  // namespace

AccountLimits::AccountLimits() : AccountLimits(Budget{}) {}

AccountLimits::AccountLimits(Budget budget)
    : budget_(budget), accountFailures_(kWindowMs), addressFailures_(kWindowMs), addressSignUps_(kWindowMs) {}

std::optional<int> AccountLimits::allowSignIn(const QString& email, const QString& address) {
    const qint64 now = platform::clock().nowMs();
    const auto& mine = accountFailures_.live(email.trimmed().toLower(), now);
    const qsizetype beyond = qsizetype(mine.size()) - kFreeFailures;
    if (beyond > 0 && now < mine.back() + waitMs(beyond)) return KeyedWindow::secsUntil(mine.back() + waitMs(beyond), now);
    if (addressFailures_.count(address, now) >= budget_.failuresPerAddress)
        return KeyedWindow::secsUntil(addressFailures_.freedAt(address, now), now);
    return std::nullopt;
}

void AccountLimits::recordFailure(const QString& email, const QString& address) {
    const qint64 now = platform::clock().nowMs();
    accountFailures_.add(email.trimmed().toLower(), now);
    addressFailures_.add(address, now);
}

void AccountLimits::recordSuccess(const QString& email) { accountFailures_.forget(email.trimmed().toLower()); }

std::optional<int> AccountLimits::allowSignUp(const QString& address) {
    const qint64 now = platform::clock().nowMs();
    if (addressSignUps_.count(address, now) >= budget_.signUpsPerAddress)
        return KeyedWindow::secsUntil(addressSignUps_.freedAt(address, now), now);
    addressSignUps_.add(address, now);
    return std::nullopt;
}

}  // namespace backend
