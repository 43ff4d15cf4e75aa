#pragma once

#include "social/coupon_admin_service.h"

class BottomSheet;
class CouponFormCore;
class PrimaryButton;
class QPushButton;
class ToastCenter;

// The save and the delete of a coupon form's sheet: the sheet closes or a toast tells the
// outcome, as the form's core says.
namespace CouponFormActions {

// The outcome's toast (none for an empty key); its text translated unless it is the failure's own.
void showOutcome(ToastCenter& toasts, const CouponFormOutcome& outcome);
// A sheet closed while the save ran still wrote, but shows nothing. what names it in the log.
void save(BottomSheet* sheet, CouponFormCore* form, ToastCenter& toasts, const QString& what);
void remove(BottomSheet* sheet, CouponFormCore& form, ToastCenter& toasts);
// While the form saves or deletes: the save button turns, the others (remove may be null) wait.
void followBusy(CouponFormCore* form, PrimaryButton* save, QPushButton* cancel, QPushButton* remove);

}  // namespace CouponFormActions
