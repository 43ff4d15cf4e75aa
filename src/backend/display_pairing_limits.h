#pragma once

#include "backend/keyed_window.h"

#include <QHash>
#include <QString>

#include <optional>

namespace platform {
class Clock;
class ServerStateDb;
}

namespace backend {

// How often remote displays may guess at pairing codes. A code has six digits, so wrong codes
// are what is counted: per client address a few per window, then the address is locked out
// for a while, a right code included; and across every address a ceiling per minute, against
// guesses spread over many addresses. Times come from the clock given.
class DisplayPairingLimits {
public:
    // Times come from clock, which outlives the limits.
    explicit DisplayPairingLimits(platform::Clock& clock) : clock_(&clock) {}
    // Failures and locks counted in the deployment's tables, with every other server; the
    // attempts under way are this server's.
    void share(const std::shared_ptr<platform::ServerStateDb>& db);
    static constexpr int kFailuresPerAddress = 5;
    static constexpr int kAddressWindowSecs = 10 * 60;
    static constexpr int kAddressLockSecs = 10 * 60;
    static constexpr int kFailuresOverall = 100;
    static constexpr int kOverallWindowSecs = 60;

    // Seconds to wait before the address may try again; none when it may now, the attempt then
    // counting as a failure until end() says how it went, so that guesses sent together cannot
    // pass the limit while the first are still being checked.
    std::optional<int> begin(const QString& address);
    void end(const QString& address, bool failed);

    qsizetype trackedKeys() const { return addressFailures_.trackedKeys() + locks_.size() + underWay_.size(); }

private:
    platform::Clock* clock_;
    KeyedWindow addressFailures_{qint64(kAddressWindowSecs) * 1000};
    KeyedWindow overall_{qint64(kOverallWindowSecs) * 1000};  // one key
    KeyedLocks locks_;                                          // by address
    QHash<QString, int> underWay_;                              // address: attempts not yet ended
    int underWayOverall_ = 0;
};

}  // namespace backend
