#pragma once

#include <QHash>
#include <QString>

#include <deque>
#include <optional>

namespace backend {

// How often codes may be sent and guessed. Per number: each further code waits twice as long
// as the one before, and only a few are sent per window, until one is verified; wrong codes are counted across codes
// and lock the number for a while. Per client address: a budget of sends and of wrong codes
// per window. Times come from platform::clock(); entries that no longer matter are dropped.
class VerificationLimits {
public:
    static constexpr int kWindowSecs = 60 * 60;
    static constexpr int kCodesPerWindow = 5;
    static constexpr int kFirstWaitSecs = 30;  // before the second code of a window; doubles after
    static constexpr int kFailuresBeforeLock = 8;
    static constexpr int kLockSecs = 60 * 60;
    static constexpr int kSendsPerAddress = 20;
    static constexpr int kFailuresPerAddress = 40;
    static constexpr int kSweepAbove = 4096;  // tracked keys before a sweep of the stale ones

    struct Refusal {
        QString code;  // "too_many_requests" or "phone_locked"
        int retryAfterSecs = 0;
    };

    // Whether a code may be sent now; an allowed request counts against the address.
    std::optional<Refusal> allowSend(const QString& phone, const QString& address);
    // A code was made for the number: the next one waits longer.
    void recordCode(const QString& phone);
    // Whether a code may be checked now (nothing is counted).
    std::optional<Refusal> allowCheck(const QString& phone, const QString& address) const;
    // A failed check: a wrong code, or a guess at a number with no live code.
    void recordFailure(const QString& phone, const QString& address);
    void recordSuccess(const QString& phone);

    qsizetype trackedKeys() const { return numbers_.size() + addresses_.size(); }

private:
    struct Track {
        std::deque<qint64> sends;     // ms, within the window
        std::deque<qint64> failures;  // ms, within the window
        qint64 lockedUntil = 0;
        bool stale(qint64 now) const;
    };
    static void age(Track& t, qint64 now);
    void sweep(qint64 now);

    QHash<QString, Track> numbers_;    // by the number's digits
    QHash<QString, Track> addresses_;  // by client address
};

}  // namespace backend
