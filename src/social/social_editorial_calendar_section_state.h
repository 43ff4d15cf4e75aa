#pragma once

#include "catalogue/produit.h"
#include "sale/social_promotion.h"
#include "session/boutique.h"
#include "social/editorial_suggestion.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

class SocialPresenceService;
class SocialShareService;
namespace platform {
class Clock;
}

// The week's posting plan as the calendar shows it, each day with its ready caption; computed
// from the clock's today and the hub's lists each time it is made.
class SocialEditorialCalendarSectionState {
public:
    struct Line {
        EditorialSuggestion suggestion;
        QString dayNumber;
        QString title;
        QString subtitle;  // day label • reason
        QString caption;
    };
    SocialEditorialCalendarSectionState(const SocialPresenceService& presence, SocialShareService& share, const platform::Clock& clock,
                                        Boutique shop, std::vector<Produit> publishedProducts, std::vector<Produit> unsharedProducts,
                                        std::vector<SocialPromotion> promotions);

    const std::vector<Line>& lines() const { return lines_; }
    QColor tint() const;
    // The share sheet with that day's caption, recorded as an "instagram" share.
    QCoro::Task<void> share(int index);

private:
    SocialShareService& share_;
    Boutique shop_;
    std::vector<Line> lines_;
};
