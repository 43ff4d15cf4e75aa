/*
 * Works out a promotion's status at a given moment and the texts and colours that show it. The
 * functions keep no state: the time and the currency code come from the caller, so a card built
 * with one time is consistent in itself. statusOf makes the decision, and statusText and
 * statusColor translate its result.
 */
#include "sale/ui/coupon_logic.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "ui/theme.h"

#include <cmath>

namespace CouponLogic {

// The first match wins, so a promotion both switched off and expired is Inactive. A maximum below
// 1 means no limit: 4 uses of 5 is Active, 5 of 5 Exhausted, and 5 with a maximum of 0 still
// Active.
Status statusOf(const SocialPromotion& p, const QDateTime& now) {
    if (!p.actif) return Status::Inactive;
    if (p.isExpired(now)) return Status::Expired;
    if (p.isNotStarted(now)) return Status::Scheduled;
    if (p.utilisationMax < 1 || p.utilisations < p.utilisationMax) return Status::Active;
    return Status::Exhausted;
}

QString statusKey(Status s) {
    switch (s) {
    case Status::Inactive: return QStringLiteral("coupon_status_inactive");
    case Status::Expired: return QStringLiteral("coupon_status_expired");
    case Status::Scheduled: return QStringLiteral("coupon_status_scheduled");
    case Status::Active: return QStringLiteral("coupon_status_active");
    case Status::Exhausted: return QStringLiteral("coupon_status_exhausted");
    }
    // Reached only by a value outside the enum, since each status returns above.
    return QString();
}

QString statusText(Status s) { return AppTranslations::tr(statusKey(s)); }

QColor statusColor(Status s) {
    switch (s) {
    case Status::Expired: return Theme::softRed;
    case Status::Scheduled: return Theme::orange;
    case Status::Active: return Theme::brand;
    case Status::Inactive:
    case Status::Exhausted: return Theme::grey;
    }
    return Theme::grey;
}

bool isCardActive(const SocialPromotion& p, const QString& disabledReason, const QDateTime& now) {
    return p.isUsable(now) && disabledReason.isEmpty();
}

QString badgeText(const SocialPromotion& p, const QString& currencyCode) {
    // Only %1 is replaced; the last percent sign is plain text, so 15 gives "-15%".
    if (p.isPercent()) return QStringLiteral("-%1%").arg(p.valeur);
    return QStringLiteral("-%1").arg(MoneyField::textOfStored(p.valeur, MoneyField::decimalsOf(currencyCode)));
}

QString metaLine(const SocialPromotion& p, const QString& currencyCode, std::optional<qint64> previewDiscount) {
    QStringList parts;
    // A missing preview and one of zero are both left out of the line.
    if (previewDiscount && *previewDiscount > 0)
        parts << AppTranslations::trParams(QStringLiteral("coupon_preview_discount"),
                                           {{QStringLiteral("amount"), Money::moneyFormat(*previewDiscount, currencyCode)}});
    if (p.montantMinimum > 0)
        parts << AppTranslations::trParams(QStringLiteral("coupon_min_order"),
                                           {{QStringLiteral("amount"), Money::moneyFormat(p.montantMinimum, currencyCode)}});
    // 3 uses give "3/10" with a maximum of 10, and just "3" without a limit.
    const QString count = p.utilisationMax < 1 ? QString::number(p.utilisations)
                                               : QStringLiteral("%1/%2").arg(p.utilisations).arg(p.utilisationMax);
    // The bare number is passed beside the display text, because "3/10" is not a number to count
    // by.
    parts << CountText::trParams(QStringLiteral("coupon_uses"), QStringLiteral("count"), p.utilisations, {{QStringLiteral("count"), count}});
    return parts.join(QStringLiteral(" • "));
}

QString influencerLine(const SocialPromotion& p) {
    if (!p.isInfluencer()) return QString();
    return AppTranslations::trParams(QStringLiteral("coupon_influencer_badge"), {{QStringLiteral("name"), p.displayInfluencerName()}});
}

// Day and month are padded to two digits, so 5 March 2025 gives "05/03/2025".
QString formatCouponDate(const QDate& d) {
    return QStringLiteral("%1/%2/%3").arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.year());
}

}  // namespace CouponLogic
