#pragma once

#include "session/api_service.h"

class ToastCenter;

// The payroll documents' wait dialog and error toast over the view kit.
class RhWaitFeedback : public ApiFeedback {
public:
    explicit RhWaitFeedback(ToastCenter& toasts) : toasts_(toasts) {}
    void showWait() override;
    void closeWait() override;
    void showError(const QString& message, const QString& title) override;

private:
    ToastCenter& toasts_;
};
