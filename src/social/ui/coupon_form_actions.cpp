/*
 * Carries the outcome of a coupon form's save or delete to its sheet and to the toasts. The form's
 * core does the work and returns an outcome; the functions here close the sheet when it says so,
 * then show its message. The save is awaited in the background, whereas the delete answers at
 * once.
 */
#include "social/ui/coupon_form_actions.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "social/coupon_form_core.h"
#include "ui/bottom_sheet.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"

#include <QPointer>

namespace CouponFormActions {

void showOutcome(ToastCenter& toasts, const CouponFormOutcome& outcome) {
    if (outcome.messageKey.isEmpty()) return;
    // messageKey holds ready text when failedText is set, and then must not go through the
    // translations.
    const QString text = outcome.failedText ? outcome.messageKey : AppTranslations::tr(outcome.messageKey);
    if (outcome.error) MakeForm::errorMessage(toasts, text, AppTranslations::tr(QStringLiteral("error")));
    else MakeForm::successMessage(toasts, text, AppTranslations::tr(QStringLiteral("success")));
}

void save(BottomSheet* sheet, CouponFormCore* form, ToastCenter& toasts, const QString& what) {
    // The pointers go in as parameters, not captures: a coroutine keeps its parameters, while the
    // lambda object is gone after this statement. The toasts are held by reference and must
    // outlive the save.
    runInBackground(
        [](QPointer<BottomSheet> shown, CouponFormCore* state, ToastCenter& feedback) -> QCoro::Task<void> {
            auto saving = state->save();
            const CouponFormOutcome out = co_await saving;
            if (!shown) co_return;
            if (out.close) shown->close();
            showOutcome(feedback, out);
        }(QPointer<BottomSheet>(sheet), form, toasts),
        logBackgroundFailure(what));
}

void remove(BottomSheet* sheet, CouponFormCore& form, ToastCenter& toasts) {
    const CouponFormOutcome out = form.remove();
    if (out.close) sheet->close();
    showOutcome(toasts, out);
}

void followBusy(CouponFormCore* form, PrimaryButton* save, QPushButton* cancel, QPushButton* remove) {
    // The save button is the connection's context, so the other two buttons must live as long as
    // it does.
    QObject::connect(form, &CouponFormCore::busyChanged, save, [save, cancel, remove](bool busy) {
        save->setLoading(busy);
        save->setEnabled(!busy);
        cancel->setEnabled(!busy);
        if (remove) remove->setEnabled(!busy);
    });
}

}  // namespace CouponFormActions
