/*
 * Decides whether an address may try a pairing code now, from its wrong guesses and those of all
 * addresses together. begin() reserves a place and end() gives it back, so a begin() that returned
 * no wait needs exactly one end().
 */
#include "backend/display_pairing_limits.h"

#include "clock/clock.h"

namespace backend {

namespace {
const QString kEveryAddress = QStringLiteral("*");
}  // namespace

void DisplayPairingLimits::share(const std::shared_ptr<platform::ServerStateDb>& db) {
    addressFailures_.shareIn(db, QStringLiteral("display-pairing-failures/address"));
    overall_.shareIn(db, QStringLiteral("display-pairing-failures/all"));
    locks_.shareIn(db, QStringLiteral("display-pairing-locks/address"));
}

std::optional<int> DisplayPairingLimits::begin(const QString& address) {
    const qint64 now = clock_->nowMs();
    if (const auto lock = locks_.until(address, now)) return KeyedWindow::secsUntil(*lock, now);
    // Attempts still under way end within a request's time: a second is enough to wait for them.
    const int mine = underWay_.value(address);
    // Three recorded failures and two attempts under way make five, so the next attempt waits.
    if (addressFailures_.count(address, now) + mine >= kFailuresPerAddress) return 1;
    // Attempts under way can reach the ceiling with no failure recorded; freedAt then has no
    // failure to go by, and the wait is one second.
    if (overall_.count(kEveryAddress, now) + underWayOverall_ >= kFailuresOverall)
        return overall_.count(kEveryAddress, now) > 0 ? KeyedWindow::secsUntil(overall_.freedAt(kEveryAddress, now), now) : 1;
    underWay_.insert(address, mine + 1);
    ++underWayOverall_;
    return std::nullopt;
}

void DisplayPairingLimits::end(const QString& address, bool failed) {
    const auto it = underWay_.find(address);
    if (it != underWay_.end() && --*it <= 0) underWay_.erase(it);
    if (underWayOverall_ > 0) --underWayOverall_;
    // A right code clears no earlier failure of the address.
    if (!failed) return;
    const qint64 now = clock_->nowMs();
    overall_.add(kEveryAddress, now);
    addressFailures_.add(address, now);
    if (addressFailures_.count(address, now) < kFailuresPerAddress) return;
    locks_.lock(address, now + qint64(kAddressLockSecs) * 1000, now);
    // The lock replaces the count: without this, failures still in the window could lock the
    // address again at its next wrong code.
    addressFailures_.forget(address);
}

}  // namespace backend
