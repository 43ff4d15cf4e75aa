/*
 * Checks the user's right before a coupon is written or deleted, and joins the code look-up and
 * the write into one result for a form. save() and remove() ask canManage() on each call, so a
 * right withdrawn while a form is open stops its next write. The look-up alone does not ask for
 * the right.
 */
#include "social/coupon_admin_service.h"

#include "sale/social_promotion_service.h"
#include "session/session_user_source.h"

CouponAdminService::CouponAdminService(docdb::Database db, WriteGuardService& guard, const SessionUserSource& session)
    : db_(std::move(db)), guard_(guard), session_(session) {}

bool CouponAdminService::canManage() const { return session_.can(UserAction::gererReseaux); }

QString CouponAdminService::save(const QString& boutiqueId, const SocialPromotion& promotion) const {
    if (!canManage()) return QStringLiteral("access_denied");
    SocialPromotionService::save(boutiqueId, promotion, db_, guard_);
    return QString();
}

QString CouponAdminService::remove(const QString& boutiqueId, const QString& promotionId) const {
    if (!canManage()) return QStringLiteral("access_denied");
    SocialPromotionService::remove(boutiqueId, promotionId, db_, guard_);
    return QString();
}

// The strings are taken by value so that they live in the coroutine while the look-up is
// suspended.
QCoro::Task<bool> CouponAdminService::isCodeAvailable(QString boutiqueId, QString code, std::optional<QString> excludeId) const {
    auto look = SocialPromotionService::isCodeAvailable(std::move(boutiqueId), std::move(code), std::move(excludeId), db_, guard_);
    const bool free = co_await look;
    co_return free;
}

QCoro::Task<CouponFormOutcome> CouponAdminService::saveIfCodeFree(QString boutiqueId, SocialPromotion promotion,
                                                                  std::optional<QString> excludeId, QString savedKey) const {
    bool free = false;
    QString failure;
    try {
        // boutiqueId is copied here, not moved, because the write below needs it again.
        auto look = isCodeAvailable(boutiqueId, promotion.code, std::move(excludeId));
        free = co_await look;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        // An empty text would pass for no failure, and with free still false the user would be
        // told that the code exists.
        if (failure.isEmpty()) failure = QStringLiteral("error");
    }
    if (!failure.isEmpty()) co_return CouponFormOutcome{false, failure, true, true};
    if (!free) co_return CouponFormOutcome{false, QStringLiteral("coupon_code_exists"), true, false};
    // The right is asked after the look-up, at the moment of the write, so a user without it can
    // get the look-up's message first.
    const QString denied = save(boutiqueId, promotion);
    if (!denied.isEmpty()) co_return CouponFormOutcome{false, denied, true, false};
    co_return CouponFormOutcome{true, savedKey, false, false};
}
