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

// How often codes may be sent and guessed. Per number: each further code waits twice as long
// as the one before, and only a few are sent per window, until one is verified; wrong codes are counted across codes
// and lock the number for a while. Per client address: a budget of sends and of wrong codes
// per window. Times come from the clock given; entries that no longer matter are dropped.
class VerificationLimits {
public:
    // Times come from clock, which outlives the limits.
    explicit VerificationLimits(platform::Clock& clock) : clock_(&clock) {}
    // Counted in the deployment's tables, with every other server.
    void share(const std::shared_ptr<platform::ServerStateDb>& db);
    static constexpr int kWindowSecs = 60 * 60;
    static constexpr int kCodesPerWindow = 5;
    static constexpr int kFirstWaitSecs = 30;  // before the second code of a window; doubles after
    static constexpr int kFailuresBeforeLock = 8;
    static constexpr int kLockSecs = 60 * 60;
    static constexpr int kSendsPerAddress = 20;
    static constexpr int kFailuresPerAddress = 40;
    static constexpr int kSweepAbove = KeyedWindow::kSweepAbove;  // locks kept before a sweep of the spent ones

    struct Refusal {
        QString code;  // "too_many_requests" or "phone_locked"
        int retryAfterSecs = 0;
    };

    // Whether a code may be sent now; an allowed request counts against the address.
    std::optional<Refusal> allowSend(const QString& phone, const QString& address);
    // A code was made for the number: the next one waits longer.
    void recordCode(const QString& phone);
    // Whether a code may be checked now (nothing is counted).
    std::optional<Refusal> allowCheck(const QString& phone, const QString& address);
    // A failed check: a wrong code, or a guess at a number with no live code.
    void recordFailure(const QString& phone, const QString& address);
    void recordSuccess(const QString& phone);

    qsizetype trackedKeys() const {
        return numberSends_.trackedKeys() + numberFailures_.trackedKeys() + locks_.size() + addressSends_.trackedKeys() +
               addressFailures_.trackedKeys();
    }

private:
    platform::Clock* clock_;
    KeyedWindow numberSends_{qint64(kWindowSecs) * 1000};     // by the number's digits
    KeyedWindow numberFailures_{qint64(kWindowSecs) * 1000};
    KeyedLocks locks_;                                        // by the number's digits
    KeyedWindow addressSends_{qint64(kWindowSecs) * 1000};    // by client address
    KeyedWindow addressFailures_{qint64(kWindowSecs) * 1000};
};

}  // namespace backend
