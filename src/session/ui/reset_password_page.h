/*
 * Declares the new-password page, which joins a form, its state and the toast-backed feedback.
 */
#pragma once

#include "session/ui/auth_scaffold.h"

#include <QWidget>

class Navigator;
class FormState;
class ResetPasswordState;

// The new password of a recovery, once the code was accepted.
class ResetPasswordPage : public QWidget {
    Q_OBJECT
public:
    ResetPasswordPage(const AuthPageSources& sources, QString phoneNumber, QString verificationToken, Navigator& navigator,
                      QWidget* parent = nullptr);
    ResetPasswordState* state() const { return state_; }
    FormState* form() const { return form_; }
    void submit();

private:
    // Comes first because state_'s constructor is handed it and members are built in this order.
    UiApiFeedback feedback_;
    ResetPasswordState* state_;
    FormState* form_;
};
