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

QString accountKey(const QString& email) { return email.trimmed().toLower(); }
// An address has no space in it, so the pair cannot be read two ways.
QString pairKey(const QString& email, const QString& address) { return address + QLatin1Char(' ') + accountKey(email); }
}  // namespace

AccountLimits::AccountLimits(platform::Clock& clock) : AccountLimits(clock, Budget{}) {}

AccountLimits::AccountLimits(platform::Clock& clock, Budget budget)
    : clock_(&clock), budget_(budget),
      pairFailures_(kWindowMs),
      accountFailures_(kWindowMs),
      addressFailures_(kWindowMs),
      addressSignUps_(kWindowMs) {}

void AccountLimits::share(const std::shared_ptr<platform::ServerStateDb>& db) {
    pairFailures_.shareIn(db, QStringLiteral("sign-in-failures/account-address"));
    accountFailures_.shareIn(db, QStringLiteral("sign-in-failures/account"));
    addressFailures_.shareIn(db, QStringLiteral("sign-in-failures/address"));
    addressSignUps_.shareIn(db, QStringLiteral("sign-ups/address"));
}

std::optional<int> AccountLimits::allowSignIn(const QString& email, const QString& address) {
    const qint64 now = clock_->nowMs();
    qint64 until = 0;  // the latest end among the limits that refuse
    const auto& mine = pairFailures_.live(pairKey(email, address), now);
    const qsizetype beyond = qsizetype(mine.size()) - kFreeFailures;
    if (beyond > 0) until = mine.back() + waitMs(beyond);
    const QString account = accountKey(email);
    if (accountFailures_.count(account, now) >= budget_.failuresPerAccount)
        until = std::max(until, accountFailures_.freedAt(account, now));
    if (addressFailures_.count(address, now) >= budget_.failuresPerAddress)
        until = std::max(until, addressFailures_.freedAt(address, now));
    if (now < until) return KeyedWindow::secsUntil(until, now);
    return std::nullopt;
}

void AccountLimits::recordFailure(const QString& email, const QString& address) {
    const qint64 now = clock_->nowMs();
    pairFailures_.add(pairKey(email, address), now);
    accountFailures_.add(accountKey(email), now);
    addressFailures_.add(address, now);
}

// The ceiling keeps its count: were it cleared too, each of the holder's sign-ins would hand a
// guesser spread over many addresses a fresh ceiling.
void AccountLimits::recordSuccess(const QString& email, const QString& address) { pairFailures_.forget(pairKey(email, address)); }

std::optional<int> AccountLimits::allowSignUp(const QString& address) {
    const qint64 now = clock_->nowMs();
    if (addressSignUps_.count(address, now) >= budget_.signUpsPerAddress)
        return KeyedWindow::secsUntil(addressSignUps_.freedAt(address, now), now);
    addressSignUps_.add(address, now);
    return std::nullopt;
}

}  // namespace backend
