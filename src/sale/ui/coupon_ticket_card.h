#pragma once

#include "sale/social_promotion.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// A promotion drawn as a coupon ticket, and its status chip.
namespace HeadingKit {

struct TicketOptions {
    QString disabledReason;
    std::optional<qint64> previewDiscount;
    QWidget* trailing = nullptr;
};
// now: the time the promotion's dates are told against.
QWidget* ticketCard(const SocialPromotion& promotion, const QDateTime& now, const QString& currencyCode, std::function<void()> onTap,
                    bool showChevron, TicketOptions options = {}, QWidget* parent = nullptr);
QWidget* statusChip(const SocialPromotion& promotion, const QDateTime& now, QWidget* parent = nullptr);

}  // namespace HeadingKit
