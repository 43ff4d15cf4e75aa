#pragma once

#include "session/boutique.h"

#include <QString>

// The absences page's form as a screen that answers: opened for a shop, it answers the id of
// the absence recorded, nothing when closed without saving.
struct AbsenceFormScreen {
    struct Args {
        Boutique shop;
    };
    using Result = QString;
    static inline const QString name = QStringLiteral("absence_form");
};
