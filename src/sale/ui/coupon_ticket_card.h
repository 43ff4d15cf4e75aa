#pragma once

#include "sale/social_promotion.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// A promotion drawn as a coupon ticket, and its status chip.
namespace CouponUi {

struct TicketOptions {
    QString disabledReason;
    std::optional<qint64> previewDiscount;
    QWidget* trailing = nullptr;
};
QWidget* ticketCard(const SocialPromotion& promotion, const QString& currencyCode, std::function<void()> onTap,
                    bool showChevron, TicketOptions options = {}, QWidget* parent = nullptr);
QWidget* statusChip(const SocialPromotion& promotion, QWidget* parent = nullptr);

}  // namespace CouponUi
