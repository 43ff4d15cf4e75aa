#pragma once

#include "sale/social_promotion.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

// What the coupon ticket card says about a promotion, apart from how it is drawn.
namespace CouponLogic {

enum class Status { Inactive, Expired, Scheduled, Active, Exhausted };

Status statusOf(const SocialPromotion& p, const QDateTime& now);
QString statusKey(Status s);
QString statusText(Status s);
QColor statusColor(Status s);

// The card is drawn active when the promotion is usable and no reason disables it.
bool isCardActive(const SocialPromotion& p, const QString& disabledReason, const QDateTime& now);
// "-15%" for a percentage; a fixed amount in the currency's main unit, without its code
// ("-12,50" for 1250 stored in a dollar shop, "-5 000" for 5000 GNF).
QString badgeText(const SocialPromotion& p, const QString& currencyCode);
// Preview discount, minimum order and uses, joined with " • ".
QString metaLine(const SocialPromotion& p, const QString& currencyCode, std::optional<qint64> previewDiscount);
// Empty unless the promotion is an influencer's.
QString influencerLine(const SocialPromotion& p);

QString formatCouponDate(const QDate& date);

}  // namespace CouponLogic
