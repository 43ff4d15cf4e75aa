#pragma once

#include "sale/social_promotion.h"
#include "session/boutique.h"
#include "social/ui/coupon_ui_context.h"
#include "ui/bottom_sheet.h"

#include <optional>

class CouponFormState;
class PrimaryButton;
class QPushButton;
class QVBoxLayout;

// The coupon's every condition in a sheet: created, edited or deleted, with an influencer's
// figures and share kit.
class CouponFormSheet : public BottomSheet {
    Q_OBJECT
public:
    CouponFormSheet(CouponUiContext ctx, Boutique shop, std::optional<SocialPromotion> edited, QWidget* host = nullptr);
    CouponFormState* state() const { return state_; }
    void save();
    void remove();
    void copyShareKit();

private:
    void rebuild();
    void pickDate(bool end);

    CouponUiContext ctx_;
    CouponFormState* state_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    PrimaryButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
};

// Nothing without a shop id; else the sheet, opened over context.
CouponFormSheet* showCouponFormSheet(CouponUiContext ctx, QWidget* context, const Boutique& shop,
                                     std::optional<SocialPromotion> promotion = std::nullopt);
