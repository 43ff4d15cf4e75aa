#pragma once

#include "sale/social_promotion.h"
#include "session/boutique.h"
#include "social/ui/coupon_ui_context.h"
#include "ui/bottom_sheet.h"

#include <optional>

class PrimaryButton;
class QPushButton;
class QVBoxLayout;
class SocialPromotionFormState;

// The social hub's short promotion form: title, code, discount, main channel, message, switch.
class SocialPromotionFormSheet : public BottomSheet {
    Q_OBJECT
public:
    SocialPromotionFormSheet(CouponUiContext ctx, Boutique shop, std::optional<SocialPromotion> edited, QWidget* host = nullptr);
    SocialPromotionFormState* state() const { return state_; }
    void save();
    void remove();

private:
    void rebuild();

    CouponUiContext ctx_;
    SocialPromotionFormState* state_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    PrimaryButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
};

// Nothing without a shop id; else the sheet, opened over context.
SocialPromotionFormSheet* showSocialPromotionFormSheet(CouponUiContext ctx, QWidget* context, const Boutique& shop,
                                                       std::optional<SocialPromotion> promotion = std::nullopt);
