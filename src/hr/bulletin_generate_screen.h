#pragma once

#include "hr/employer.h"
#include "session/boutique.h"

#include <QString>

// One employee's payslip for a month chosen on the form, then printed: opened for the shop (its
// currency and company) and the employee; answers the id of the payslip made, nothing when
// closed without one.
struct BulletinGenerateScreen {
    struct Args {
        Boutique shop;
        Employer employee;
    };
    using Result = QString;
    static inline const QString name = QStringLiteral("bulletin_generate");
};
