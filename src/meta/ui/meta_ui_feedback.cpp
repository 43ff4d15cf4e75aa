/*
 * Passes the wait calls to the form kit's wait widget and the messages to the toast centre held by
 * reference, which must outlive this object.
 */
#include "meta/ui/meta_ui_feedback.h"

#include "ui/make_form.h"

void MetaUiFeedback::showWait() { MakeForm::waitWidget(true); }
void MetaUiFeedback::closeWait() { MakeForm::waitWidget(false); }
void MetaUiFeedback::showError(const QString& message, const QString& title) { MakeForm::errorMessage(toasts_, message, title); }
void MetaUiFeedback::showSuccess(const QString& message, const QString& title) { MakeForm::successMessage(toasts_, message, title); }
