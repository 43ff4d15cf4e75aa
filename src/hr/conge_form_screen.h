#pragma once

#include "session/boutique.h"

#include <QString>

// The leave form as a screen that answers: opened for a shop, it answers the id of the request
// entered, nothing when closed without saving.
struct CongeFormScreen {
    struct Args {
        Boutique shop;
    };
    using Result = QString;
    static inline const QString name = QStringLiteral("conge_form");
};
