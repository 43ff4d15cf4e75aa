#pragma once

#include "social/coupon_form_core.h"

#include <QStringList>

// The social hub's short promotion form without its widgets. What it does not show is carried
// over from the edited promotion; its percentage and its code are held to the coupon form's rules,
// so the checkout's look-up by code never has two promotions to choose from.
class SocialPromotionFormState : public CouponFormCore {
    Q_OBJECT
public:
    SocialPromotionFormState(CouponAdminService& service, Boutique shop, std::optional<SocialPromotion> edited = std::nullopt,
                             QObject* parent = nullptr);

    // A channel outside the form's three is kept until one is chosen.
    static const QStringList& channels();
    // The choice shown, or empty for a channel the form does not offer.
    QString shownChannel() const { return channels().contains(canal) ? canal : QString(); }
    void setCanal(const QString& c);

    QString validationError() const override;
    SocialPromotion built() const override;
};
