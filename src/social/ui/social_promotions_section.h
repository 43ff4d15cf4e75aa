#pragma once

#include "session/boutique.h"
#include "social/ui/coupon_ui_context.h"

#include <QWidget>

class QVBoxLayout;
class SocialPromotionsSectionState;

// The social hub's shareable promotions: each with its code and discount, shared or edited
// from its line; the hub shows it under its own section header.
class SocialPromotionsSection : public QWidget {
    Q_OBJECT
public:
    SocialPromotionsSection(CouponUiContext ctx, Boutique shop, QWidget* parent = nullptr);
    SocialPromotionsSectionState* state() const { return state_; }

private:
    void rebuild();

    CouponUiContext ctx_;
    SocialPromotionsSectionState* state_ = nullptr;
    QVBoxLayout* lines_ = nullptr;
};
