/*
 * Keeps the latest promotion list from a live listener and turns it into display lines on request.
 * Each delivery replaces the whole list and emits changed, after which a view can call lines
 * again.
 */
#include "social/social_promotions_section_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "sale/social_promotion_service.h"
#include "social/coupon_admin_service.h"
#include "social/social_share_service.h"

#include <QPointer>

SocialPromotionsSectionState::SocialPromotionsSectionState(CouponAdminService& service, SocialShareService& share,
                                                           const platform::Clock& clock, Boutique shop, QObject* parent)
    : QObject(parent), service_(service), share_(share), clock_(clock), shop_(std::move(shop)) {
    if (!hasShop()) return;
    // The callbacks hold a guarded pointer, so one arriving after this object is gone does
    // nothing.
    QPointer<SocialPromotionsSectionState> self(this);
    watch_ = SocialPromotionService::watchPromotions(
        shop_.id,
        [self](std::vector<SocialPromotion> list) {
            if (!self) return;
            self->promotions_ = std::move(list);
            emit self->changed();
        },
        [self](const docdb::Error&) {
            if (!self) return;
            self->promotions_.clear();
            emit self->changed();
        },
        service_.db());
}

SocialPromotionsSectionState::~SocialPromotionsSectionState() { watch_.remove(); }

bool SocialPromotionsSectionState::canManage() const { return service_.canManage(); }

std::vector<SocialPromotionsSectionState::Line> SocialPromotionsSectionState::lines() const {
    std::vector<Line> out;
    // One reading of the clock serves the whole list, so two promotions ending at the same moment
    // get the same verdict.
    const QDateTime now = clock_.now();
    for (const SocialPromotion& p : promotions_) {
        Line l{p, p.titre, p.code + QStringLiteral(" • ") + p.discountLabel(shop_.devise), p.isUsable(now)};
        if (!l.shareable) l.subtitle += QStringLiteral(" • ") + AppTranslations::tr(QStringLiteral("social_promotion_inactive"));
        out.push_back(std::move(l));
    }
    return out;
}

QCoro::Task<bool> SocialPromotionsSectionState::share(SocialPromotion promotion) {
    // Tested again at the tap, because a promotion may have expired since lines was built.
    if (!promotion.isUsable(clock_.now())) co_return false;
    auto sharing = share_.sharePromotion(shop_, std::move(promotion));
    co_await sharing;
    // True means the share call ended without an exception.
    co_return true;
}
