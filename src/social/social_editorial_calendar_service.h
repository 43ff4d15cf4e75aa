#pragma once

#include "catalogue/produit.h"
#include "sale/social_promotion.h"
#include "session/boutique.h"
#include "social/editorial_suggestion.h"

#include <QDate>
#include <QString>

#include <vector>

namespace platform {
class Clock;
}

// The posting plan of the next seven days, today first: one template a day chosen by a fixed
// chain of rules from the weekday, the shop's kind, its usable promotions and its unshared
// products.
class SocialEditorialCalendarService {
public:
    explicit SocialEditorialCalendarService(const platform::Clock& clock) : clock_(clock) {}

    std::vector<EditorialSuggestion> buildWeekPlan(const Boutique& boutique, const std::vector<SocialPromotion>& promotions,
                                                   const std::vector<Produit>& unsharedProducts) const;
    // The weekday's short name, the day and the month, without leading zeros ("Mar 5/3").
    static QString formatDayLabel(const QDate& date);
    // Today on this device.
    QDate today() const;

private:
    const platform::Clock& clock_;
};
