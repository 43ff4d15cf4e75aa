#pragma once

#include "hr/absence.h"
#include "hr/employer.h"

#include <QString>

#include <optional>

// The absence form as a screen that answers its caller: opened for an employee, with the absence
// to edit or none for a new one; it answers the id of the absence saved, nothing when closed
// without saving.
struct AbsenceDialogScreen {
    struct Args {
        Employer employee;
        std::optional<Absence> absence;
    };
    using Result = QString;
    static inline const QString name = QStringLiteral("absence_dialog");
};
