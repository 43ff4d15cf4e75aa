#pragma once

#include "sale/social_promotion.h"
#include "session/boutique.h"

#include <QString>

namespace platform {
class DeploymentSettings;
}

// The influencer's ready-to-send text with the tracked link of a promotion's code.
namespace CouponShareKit {

struct Kit {
    QString text;      // empty when refused
    QString errorKey;  // "coupon_influencer_no_slug" without a stored slug
};

// Only the slug the shop stored counts: a link on a default slug would lead nowhere.
Kit build(const platform::DeploymentSettings& settings, const Boutique& shop, const SocialPromotion& promotion);

}  // namespace CouponShareKit
