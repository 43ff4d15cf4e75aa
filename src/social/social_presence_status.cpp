/*
 * Derives progress figures from the checklist on demand, so they cannot drift from its items.
 */
#include "social/social_presence_status.h"

#include <cmath>

int SocialPresenceStatus::completedSteps() const {
    int n = 0;
    for (const SocialChecklistItem& item : checklist)
        if (item.done) ++n;
    return n;
}

int SocialPresenceStatus::maturityScore() const {
    if (checklist.empty()) return 0;
    // Computed in double so the division keeps its fraction: 2 of 5 gives 40, 1 of 3 gives 33.
    return int(std::round(double(completedSteps()) * 100.0 / double(checklist.size())));
}

SocialPresenceStatus SocialPresenceStatus::withUnsharedCount(int count) const {
    SocialPresenceStatus s = *this;
    s.unsharedCount = count;
    return s;
}

// An id not in the list reads as not done.
bool SocialPresenceStatus::done(const QString& id) const {
    for (const SocialChecklistItem& item : checklist)
        if (item.id == id) return item.done;
    return false;
}
