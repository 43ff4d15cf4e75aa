#pragma once

#include <QCoro/QCoroTask>

class AppForeground;
namespace platform {
class Clock;
}  // namespace platform

namespace MetaOAuthWaits {
// Both waits of the Facebook login: the session's outcome and the return to the foreground.
inline constexpr int kLimitMs = 480 * 1000;
}  // namespace MetaOAuthWaits

// Completes when the application is in the foreground: at once when it is, else at its first
// resume or show; throws MetaClientError when 480 s pass on the clock first.
QCoro::Task<void> waitUntilAppResumed(AppForeground& foreground, platform::Clock& clock);
