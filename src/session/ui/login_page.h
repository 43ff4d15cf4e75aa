#pragma once

#include "session/ui/auth_scaffold.h"

#include <QWidget>

class Navigator;
class FormState;
class LoginPageState;

// Sign-in with a phone number and a password.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    LoginPage(const AuthPageSources& sources, Navigator& navigator, QWidget* parent = nullptr);
    LoginPageState* state() const { return state_; }
    FormState* form() const { return form_; }
    // The button: shows the form's messages, and signs in when it is valid.
    void submit();

private:
    UiApiFeedback feedback_;
    LoginPageState* state_;
    FormState* form_;
};
