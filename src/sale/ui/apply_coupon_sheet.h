#pragma once

#include "sale/apply_coupon_state.h"
#include "ui/bottom_sheet.h"

#include <QCoro/QCoroTask>

#include <functional>

class QLineEdit;
class QVBoxLayout;
class ToastCenter;

// The checkout's apply-coupon sheet over ApplyCouponState, 78 % of the window high.
class ApplyCouponSheet : public BottomSheet {
    Q_OBJECT
public:
    using OnApplied = std::function<void(const SocialPromotion& promotion, qint64 discount)>;

    ApplyCouponSheet(docdb::Database db, WriteGuardService& guard, platform::Clock& clock, ToastCenter& toasts, QString boutiqueId,
                     QString devise, qint64 amount, OnApplied onApplied, QWidget* host = nullptr);

    ApplyCouponState& state() { return *state_; }

private:
    void rebuild();
    void tapped(const QString& promotionId);

    ApplyCouponState* state_;
    ToastCenter& toasts_;
    OnApplied onApplied_;
    QWidget* header_ = nullptr;
    QVBoxLayout* headerSlot_ = nullptr;
    QLineEdit* search_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* shown_ = nullptr;
};

// Opens the sheet over host's window (nothing for an empty shop id) and completes when it
// closes. onApplied runs once, after the sheet has closed, only when a coupon was applied.
QCoro::Task<void> showApplyCouponSheet(docdb::Database db, WriteGuardService& guard, platform::Clock& clock, ToastCenter& toasts,
                                       QString boutiqueId, QString devise, qint64 amount, ApplyCouponSheet::OnApplied onApplied,
                                       QWidget* host = nullptr);
