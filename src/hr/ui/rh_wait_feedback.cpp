/*
 * Forwards the feedback calls to MakeForm; the toast centre is held by reference and must outlive
 * this object.
 */
#include "hr/ui/rh_wait_feedback.h"

#include "ui/make_form.h"

void RhWaitFeedback::showWait() { MakeForm::waitWidget(true); }
void RhWaitFeedback::closeWait() { MakeForm::waitWidget(false); }
void RhWaitFeedback::showError(const QString& message, const QString& title) { MakeForm::errorMessage(toasts_, message, title); }
