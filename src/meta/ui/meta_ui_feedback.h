#pragma once

#include "meta/meta_oauth_feedback.h"

class ToastCenter;

// The Meta screens' toasts and the login's wait over the view kit; it outlives a closed sheet,
// so a login that finishes later still says how it went.
class MetaUiFeedback : public MetaOAuthFeedback {
public:
    explicit MetaUiFeedback(ToastCenter& toasts) : toasts_(toasts) {}
    void showWait() override;
    void closeWait() override;
    void showError(const QString& message, const QString& title) override;
    void showSuccess(const QString& message, const QString& title) override;

private:
    ToastCenter& toasts_;
};
