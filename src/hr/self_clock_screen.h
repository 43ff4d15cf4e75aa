#pragma once

#include "hr/employer.h"

#include <QString>

// The self clock-in sheet as a screen that answers its caller: opened for the signed-in user's
// own employee file by a holder of pointerSelf; it answers true when a clock-in or clock-out was
// recorded, nothing when closed without one.
struct SelfClockScreen {
    struct Args {
        Employer employee;
    };
    using Result = bool;
    static inline const QString name = QStringLiteral("self_clock_sheet");
};
