#pragma once

#include <QHash>
#include <QString>

#include <deque>
#include <optional>

namespace backend {

// How many texts "sms/send" takes from one signed-in caller and from one enterprise in a
// window: every text costs the system or the shop money, and a stolen session must not turn
// the tills into a spam relay. Times come from platform::clock().
class SmsSendLimits {
public:
    static constexpr int kWindowSecs = 60 * 60;
    static constexpr int kPerCaller = 100;
    static constexpr int kPerEnterprise = 500;
    static constexpr int kSweepAbove = 4096;  // tracked keys before a sweep of the stale ones

    // Whether the caller may send now; an allowed request counts against both budgets. The
    // refusal gives the seconds until the oldest counted request leaves the window.
    std::optional<int> allow(const QString& uid, const QString& entrepriseId);

    qsizetype trackedKeys() const { return callers_.size() + enterprises_.size(); }

private:
    using Times = std::deque<qint64>;  // ms, within the window
    static void age(Times& t, qint64 now);
    void sweep(qint64 now);

    QHash<QString, Times> callers_;
    QHash<QString, Times> enterprises_;
};

}  // namespace backend
