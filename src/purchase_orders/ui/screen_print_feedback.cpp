/*
 * Passes each print feedback call straight on to MakeForm: one wait widget switched by a flag,
 * messages raised through the toast centre.
 */
#include "purchase_orders/ui/screen_print_feedback.h"

#include "ui/make_form.h"

void ScreenPrintFeedback::showWait() { MakeForm::waitWidget(true); }
void ScreenPrintFeedback::closeWait() { MakeForm::waitWidget(false); }
void ScreenPrintFeedback::success(const QString& message, const QString& title) { MakeForm::successMessage(toasts_, message, title); }
void ScreenPrintFeedback::error(const QString& message, const QString& title) { MakeForm::errorMessage(toasts_, message, title); }
