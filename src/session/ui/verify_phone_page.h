#pragma once

#include "session/ui/auth_scaffold.h"

#include <QWidget>

class Navigator;
class FormState;
class VerifyPhoneState;

// The number page that has the back end send a code: the first step of a registration, or,
// with recovery on (ForgotPasswordPage), of a password recovery.
class VerifyPhonePage : public QWidget {
    Q_OBJECT
public:
    explicit VerifyPhonePage(Navigator& navigator, QWidget* parent = nullptr) : VerifyPhonePage(false, navigator, parent) {}
    VerifyPhoneState* state() const { return state_; }
    FormState* form() const { return form_; }
    void submit();

protected:
    VerifyPhonePage(bool recovery, Navigator& navigator, QWidget* parent);

private:
    UiApiFeedback feedback_;
    VerifyPhoneState* state_;
    FormState* form_;
};

class ForgotPasswordPage : public VerifyPhonePage {
    Q_OBJECT
public:
    explicit ForgotPasswordPage(Navigator& navigator, QWidget* parent = nullptr) : VerifyPhonePage(true, navigator, parent) {}
};
