#pragma once

#include "session/boutique.h"

#include <QString>

// The amendment form as a screen that answers its caller: opened for a shop, it answers the id
// of the amendment written, nothing when closed without saving.
struct AvenantFormScreen {
    struct Args {
        Boutique shop;
    };
    using Result = QString;
    static inline const QString name = QStringLiteral("avenant_form");
};
