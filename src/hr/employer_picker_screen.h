#pragma once

#include "hr/employer.h"
#include "roles/user_action.h"

#include <QString>

// The employee picker sheet as a screen that answers: a company's employees under a search;
// it answers the employee tapped, nothing when closed. Only a holder of the caller's right
// opens it.
struct EmployerPickerScreen {
    struct Args {
        QString entrepriseId;
        UserAction right = UserAction::consulterLesEmployes;
    };
    using Result = Employer;
    static inline const QString name = QStringLiteral("employer_picker");
};
