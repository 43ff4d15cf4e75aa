#pragma once

#include "session/ui/auth_scaffold.h"

#include <QWidget>

class AuthNavigator;
class FormState;
class VerifyPhoneState;

// The number page that has the back end send a code: the first step of a registration, or,
// with recovery on (ForgotPasswordPage), of a password recovery.
class VerifyPhonePage : public QWidget {
    Q_OBJECT
public:
    explicit VerifyPhonePage(AuthNavigator& navigator, QWidget* parent = nullptr) : VerifyPhonePage(false, navigator, parent) {}
    VerifyPhoneState* state() const { return state_; }
    FormState* form() const { return form_; }
    void submit();

protected:
    VerifyPhonePage(bool recovery, AuthNavigator& navigator, QWidget* parent);

private:
    UiApiFeedback feedback_;
    VerifyPhoneState* state_;
    FormState* form_;
};

class ForgotPasswordPage : public VerifyPhonePage {
    Q_OBJECT
public:
    explicit ForgotPasswordPage(AuthNavigator& navigator, QWidget* parent = nullptr) : VerifyPhonePage(true, navigator, parent) {}
};
