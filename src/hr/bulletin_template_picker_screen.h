#pragma once

#include "session/boutique.h"

#include <QString>

// The company's payslip layout chosen from its miniatures, for the shop's company: answers the id
// of the layout saved, nothing when closed without saving.
struct BulletinTemplatePickerScreen {
    struct Args {
        Boutique shop;
    };
    using Result = QString;
    static inline const QString name = QStringLiteral("bulletin_template_picker");
};
