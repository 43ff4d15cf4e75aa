#pragma once

#include "backend/keyed_window.h"

#include <QString>

#include <optional>

namespace platform {
class Clock;
class ServerStateDb;
}

namespace backend {

// How often the shared server's accounts take a password and new accounts. Per account and
// client address: a few wrong passwords are free, then each further try from that address
// waits twice as long as the one before (at most kMaxWaitSecs), the right password included,
// until it is given after a wait; someone else's guesses from elsewhere do not lock the holder
// out. Per account: a ceiling of wrong passwords per window from all addresses together, far
// above what a person types, past which every address waits. Per client address: a budget of
// wrong passwords and of sign-ups per window. Times come from the clock given.
class AccountLimits {
public:
    static constexpr int kWindowSecs = 60 * 60;
    static constexpr int kFreeFailures = 5;
    static constexpr int kFirstWaitSecs = 1;  // after the last free failure; doubles after each
    static constexpr int kMaxWaitSecs = 15 * 60;

    // The budgets a deployment may tune (tills behind one router share an address).
    struct Budget {
        int failuresPerAddress = 50;
        int failuresPerAccount = 300;
        int signUpsPerAddress = 10;
    };

    // Times come from clock, which outlives the limits.
    explicit AccountLimits(platform::Clock& clock);
    AccountLimits(platform::Clock& clock, Budget budget);
    // Counted in the deployment's tables, with every other server.
    void share(const std::shared_ptr<platform::ServerStateDb>& db);

    // Whether a password may be tried now for that e-mail from that address (nothing counted).
    std::optional<int> allowSignIn(const QString& email, const QString& address);
    void recordFailure(const QString& email, const QString& address);
    void recordSuccess(const QString& email, const QString& address);
    // Whether an account may be made now from that address; an allowed one counts. The
    // refusals give the seconds to wait.
    std::optional<int> allowSignUp(const QString& address);

private:
    platform::Clock* clock_;
    Budget budget_;
    KeyedWindow pairFailures_;     // by account and address: the back-off
    KeyedWindow accountFailures_;  // by account: the ceiling
    KeyedWindow addressFailures_;
    KeyedWindow addressSignUps_;
};

}  // namespace backend
