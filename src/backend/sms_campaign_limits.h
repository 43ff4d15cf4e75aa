#pragma once

#include "backend/keyed_window.h"

#include <QString>

#include <optional>

namespace platform {
class Clock;
class ServerStateDb;
}

namespace backend {

// How many campaigns "sms/campaign" takes from one caller and from one enterprise in a window:
// a campaign texts hundreds of numbers on the shop's account, so a stolen session must not
// drain it. Times come from the clock given.
class SmsCampaignLimits {
public:
    explicit SmsCampaignLimits(platform::Clock& clock) : clock_(&clock) {}
    // Counted in the deployment's tables, with every other server.
    void share(const std::shared_ptr<platform::ServerStateDb>& db) {
        callers_.shareIn(db, QStringLiteral("sms-campaigns/caller"));
        enterprises_.shareIn(db, QStringLiteral("sms-campaigns/enterprise"));
    }
    static constexpr int kWindowSecs = 60 * 60;
    static constexpr int kPerCaller = 10;
    static constexpr int kPerEnterprise = 30;

    // Whether the caller may start a campaign now; an allowed one counts against both budgets.
    // The refusal gives the seconds until the oldest counted campaign leaves the window.
    std::optional<int> allow(const QString& uid, const QString& entrepriseId);

private:
    platform::Clock* clock_;
    KeyedWindow callers_{qint64(kWindowSecs) * 1000};
    KeyedWindow enterprises_{qint64(kWindowSecs) * 1000};
};

}  // namespace backend
