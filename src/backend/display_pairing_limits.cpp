#include "backend/display_pairing_limits.h"

#include "clock/clock.h"

namespace backend {

namespace {
const QString kEveryAddress = QStringLiteral("*");
}  // namespace

std::optional<int> DisplayPairingLimits::refusal(const QString& address) {
    const qint64 now = platform::clock().nowMs();
    const auto lock = locks_.constFind(address);
    if (lock != locks_.cend()) {
        if (*lock > now) return KeyedWindow::secsUntil(*lock, now);
        locks_.erase(lock);
    }
    if (overall_.count(kEveryAddress, now) >= kFailuresOverall)
        return KeyedWindow::secsUntil(overall_.freedAt(kEveryAddress, now), now);
    return std::nullopt;
}

void DisplayPairingLimits::recordFailure(const QString& address) {
    const qint64 now = platform::clock().nowMs();
    overall_.add(kEveryAddress, now);
    addressFailures_.add(address, now);
    if (addressFailures_.count(address, now) < kFailuresPerAddress) return;
    if (locks_.size() >= KeyedWindow::kSweepAbove) locks_.removeIf([now](const auto& l) { return l.value() <= now; });
    locks_.insert(address, now + qint64(kAddressLockSecs) * 1000);
    addressFailures_.forget(address);
}

}  // namespace backend
