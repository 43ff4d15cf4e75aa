/*
 * Declares the code entry page: a form, the state that verifies it and the feedback it reports
 * through.
 */
#pragma once

#include "docdb/value.h"
#include "session/ui/auth_scaffold.h"

#include <QWidget>

class Navigator;
class FormState;
class ValidationPageState;

// The code page of both SMS flows.
class ValidationPage : public QWidget {
    Q_OBJECT
public:
    ValidationPage(const AuthPageSources& sources, docdb::Map reply, bool recovery, Navigator& navigator,
                   QWidget* parent = nullptr);
    ValidationPageState* state() const { return state_; }
    FormState* form() const { return form_; }
    void submit();

private:
    // Must stay above state_, which receives it while the members are built in order.
    UiApiFeedback feedback_;
    ValidationPageState* state_;
    FormState* form_;
};
