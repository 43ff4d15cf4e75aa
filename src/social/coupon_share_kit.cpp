/*
 * Builds the promotion's share text around a tracked link made from the shop's trimmed slug, or
 * returns an error key with no text when that slug is blank.
 */
#include "social/coupon_share_kit.h"

namespace CouponShareKit {

Kit build(const platform::DeploymentSettings& settings, const Boutique& shop, const SocialPromotion& promotion) {
    const QString slug = shop.siteWeb.slug.trimmed();
    if (slug.isEmpty()) return Kit{QString(), QStringLiteral("coupon_influencer_no_slug")};
    const QString url = InfluencerPromoShare::trackingUrl(settings, promotion.code, shop.siteWeb.customDomainForSite(), slug);
    return Kit{InfluencerPromoShare::shareText(promotion, shop.devise, shop.nom, url), QString()};
}

}  // namespace CouponShareKit
