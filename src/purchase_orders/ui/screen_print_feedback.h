#pragma once

#include "printing/tickets/print_feedback.h"

class ToastCenter;

// The purchase-order documents' wait dialog and toasts on the application's window.
class ScreenPrintFeedback : public PrintFeedback {
public:
    // toasts outlives the feedback.
    explicit ScreenPrintFeedback(ToastCenter& toasts) : toasts_(toasts) {}
    void showWait() override;
    void closeWait() override;
    void success(const QString& message, const QString& title) override;
    void error(const QString& message, const QString& title) override;

private:
    ToastCenter& toasts_;
};
