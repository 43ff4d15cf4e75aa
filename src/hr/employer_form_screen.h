#pragma once

#include "hr/employer.h"
#include "session/boutique.h"

#include <QString>

#include <optional>

// The employee sheet as a screen that answers its caller: opened for a shop, with the employee
// to edit or none for a new one; it answers the id of the employee saved, nothing when closed
// without saving.
struct EmployerFormScreen {
    struct Args {
        Boutique shop;
        std::optional<Employer> existing;
    };
    using Result = QString;
    static inline const QString name = QStringLiteral("employer_form");
};
