#pragma once

#include "backend/keyed_window.h"

#include <QString>

#include <optional>

namespace platform {
class Clock;
class ServerStateDb;
}

namespace backend {

// How many texts "sms/send" takes from one signed-in caller and from one enterprise in a
// window: every text costs the system or the shop money, and a stolen session must not turn
// the tills into a spam relay. Times come from the clock given.
class SmsSendLimits {
public:
    // Times come from clock, which outlives the limits.
    explicit SmsSendLimits(platform::Clock& clock) : clock_(&clock) {}
    // Counted in the deployment's tables, with every other server.
    void share(const std::shared_ptr<platform::ServerStateDb>& db) {
        callers_.shareIn(db, QStringLiteral("sms-sends/caller"));
        enterprises_.shareIn(db, QStringLiteral("sms-sends/enterprise"));
    }
    static constexpr int kWindowSecs = 60 * 60;
    static constexpr int kPerCaller = 100;
    static constexpr int kPerEnterprise = 500;

    // Whether the caller may send now; an allowed request counts against both budgets. The
    // refusal gives the seconds until the oldest counted request leaves the window.
    std::optional<int> allow(const QString& uid, const QString& entrepriseId);

    qsizetype trackedKeys() const { return callers_.trackedKeys() + enterprises_.trackedKeys(); }

private:
    platform::Clock* clock_;
    KeyedWindow callers_{qint64(kWindowSecs) * 1000};
    KeyedWindow enterprises_{qint64(kWindowSecs) * 1000};
};

}  // namespace backend
