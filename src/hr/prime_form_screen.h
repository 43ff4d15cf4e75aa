#pragma once

#include "hr/prime.h"
#include "session/boutique.h"

#include <QString>

#include <optional>

// The bonus form as a screen that answers: opened for a shop, with the bonus to edit or none
// for a new one; it answers the bonus's id once saved, nothing when closed without saving.
struct PrimeFormScreen {
    struct Args {
        Boutique shop;
        std::optional<Prime> existing;
    };
    using Result = QString;
    static inline const QString name = QStringLiteral("prime_form");
};
