/*
 * Adapts the shared coupon form core to the short form by supplying its channels, its saved
 * message and its error key.
 */
#include "social/social_promotion_form_state.h"

SocialPromotionFormState::SocialPromotionFormState(CouponAdminService& service, Boutique shop, std::optional<SocialPromotion> edited,
                                                   QObject* parent)
    : CouponFormCore(service, std::move(shop), std::move(edited), QStringLiteral("social_promotion_saved"), parent) {}

const QStringList& SocialPromotionFormState::channels() {
    static const QStringList all{QStringLiteral("all"), QStringLiteral("instagram"), QStringLiteral("facebook")};
    return all;
}

void SocialPromotionFormState::setCanal(const QString& c) {
    // Empty is what shownChannel gives for a channel not offered here, so passing it back leaves
    // the stored channel untouched.
    if (c == canal || c.isEmpty()) return;
    canal = c;
    emit changed();
}

QString SocialPromotionFormState::validationError() const { return sharedValidationError(QStringLiteral("social_promotion_invalid")); }

SocialPromotion SocialPromotionFormState::built() const { return builtShared(); }
