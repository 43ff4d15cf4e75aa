#pragma once

#include "docdb/database.h"
#include "sale/social_promotion.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <vector>

class CouponAdminService;
class SocialShareService;
namespace platform {
class Clock;
}

// The social hub's promotions as shareable offers, followed live, without their widgets.
class SocialPromotionsSectionState : public QObject {
    Q_OBJECT
public:
    struct Line {
        SocialPromotion promotion;
        QString title;
        QString subtitle;  // code • discount [• inactive]
        bool shareable = false;
    };

    SocialPromotionsSectionState(CouponAdminService& service, SocialShareService& share, const platform::Clock& clock, Boutique shop,
                                 QObject* parent = nullptr);
    ~SocialPromotionsSectionState() override;

    const Boutique& shop() const { return shop_; }
    bool hasShop() const { return !shop_.id.isEmpty(); }
    bool canManage() const;
    // Empty while loading, after a listener error and for a shop without promotions.
    std::vector<Line> lines() const;

    // The share sheet with the promotion's text, recorded under its channel; a promotion that
    // cannot be used is not shared.
    QCoro::Task<bool> share(SocialPromotion promotion);

signals:
    void changed();

private:
    CouponAdminService& service_;
    SocialShareService& share_;
    const platform::Clock& clock_;
    Boutique shop_;
    docdb::ListenerRegistration watch_;
    std::vector<SocialPromotion> promotions_;
};
