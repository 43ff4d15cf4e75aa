#pragma once

#include "session/boutique.h"

#include <QString>

// The manual time entry form as a screen that answers its caller: opened for a shop by a holder
// of gererPointages; it answers the id of the entry saved, nothing when closed without saving.
struct ManualPointageScreen {
    struct Args {
        Boutique shop;
    };
    using Result = QString;
    static inline const QString name = QStringLiteral("manual_pointage_form");
};
