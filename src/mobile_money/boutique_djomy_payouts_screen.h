#pragma once

#include "session/boutique.h"

#include <QString>

// The shop's payouts screen, opened over its payments screen, which reloads once it is closed.
struct BoutiqueDjomyPayoutsScreen {
    struct Args {
        Boutique shop;
    };
    using Result = bool;  // nothing is answered: the caller waits for the page to close
    static inline const QString name = QStringLiteral("boutique_djomy_payouts");
};
