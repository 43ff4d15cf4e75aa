/*
 * Tests a campaign against the caller's window, then the enterprise's, and records it in both only
 * when neither refuses, so a refused attempt uses up no budget.
 */
#include "backend/sms_campaign_limits.h"

#include "clock/clock.h"

namespace backend {

std::optional<int> SmsCampaignLimits::allow(const QString& uid, const QString& entrepriseId) {
    const qint64 now = clock_->nowMs();
    if (callers_.count(uid, now) >= kPerCaller) return KeyedWindow::secsUntil(callers_.freedAt(uid, now), now);
    // Without an enterprise id only the caller's budget applies.
    const bool shared = !entrepriseId.isEmpty();
    if (shared && enterprises_.count(entrepriseId, now) >= kPerEnterprise)
        return KeyedWindow::secsUntil(enterprises_.freedAt(entrepriseId, now), now);
    callers_.add(uid, now);
    if (shared) enterprises_.add(entrepriseId, now);
    return std::nullopt;
}

}  // namespace backend
