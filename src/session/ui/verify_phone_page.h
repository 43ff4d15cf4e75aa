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
    VerifyPhonePage(const AuthPageSources& sources, Navigator& navigator, QWidget* parent = nullptr)
        : VerifyPhonePage(sources, false, navigator, parent) {}
    VerifyPhoneState* state() const { return state_; }
    FormState* form() const { return form_; }
    void submit();

protected:
    VerifyPhonePage(const AuthPageSources& sources, bool recovery, Navigator& navigator, QWidget* parent);

private:
    UiApiFeedback feedback_;
    VerifyPhoneState* state_;
    FormState* form_;
};

class ForgotPasswordPage : public VerifyPhonePage {
    Q_OBJECT
public:
    ForgotPasswordPage(const AuthPageSources& sources, Navigator& navigator, QWidget* parent = nullptr)
        : VerifyPhonePage(sources, true, navigator, parent) {}
};
