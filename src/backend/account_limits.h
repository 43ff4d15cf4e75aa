#pragma once

#include "backend/keyed_window.h"

#include <QString>

#include <optional>

namespace backend {

// How often the shared server's accounts take a password and new accounts. Per account: a
// few wrong passwords are free, then each further try waits twice as long as the one before
// (at most kMaxWaitSecs), the right password included, until it is given after a wait. Per
// client address: a budget of wrong passwords and of sign-ups per window. Times come from
// platform::clock().
class AccountLimits {
public:
    static constexpr int kWindowSecs = 60 * 60;
    static constexpr int kFreeFailures = 5;
    static constexpr int kFirstWaitSecs = 1;  // after the last free failure; doubles after each
    static constexpr int kMaxWaitSecs = 15 * 60;

    // The per-address budgets a deployment may tune (tills behind one router share an address).
    struct Budget {
        int failuresPerAddress = 50;
        int signUpsPerAddress = 10;
    };

    AccountLimits();
    explicit AccountLimits(Budget budget);

    // Whether a password may be tried now for that e-mail from that address (nothing counted).
    std::optional<int> allowSignIn(const QString& email, const QString& address);
    void recordFailure(const QString& email, const QString& address);
    void recordSuccess(const QString& email);
    // Whether an account may be made now from that address; an allowed one counts. The
    // refusals give the seconds to wait.
    std::optional<int> allowSignUp(const QString& address);

private:
    Budget budget_;
    KeyedWindow accountFailures_;
    KeyedWindow addressFailures_;
    KeyedWindow addressSignUps_;
};

}  // namespace backend
