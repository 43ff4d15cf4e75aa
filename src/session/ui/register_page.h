/*
 * Declares the registration page, which pairs a form with the state that submits it.
 */
#pragma once

#include "session/ui/auth_scaffold.h"

#include <QWidget>

class Navigator;
class FormState;
class RegisterPageState;

// A new business from a verified number.
class RegisterPage : public QWidget {
    Q_OBJECT
public:
    RegisterPage(const AuthPageSources& sources, QString phoneNumber, QString verificationToken, Navigator& navigator,
                 QWidget* parent = nullptr);
    RegisterPageState* state() const { return state_; }
    FormState* form() const { return form_; }
    void submit();

private:
    // Stays above state_, whose constructor is handed it: members are built in declaration order.
    UiApiFeedback feedback_;
    RegisterPageState* state_;
    FormState* form_;
};
