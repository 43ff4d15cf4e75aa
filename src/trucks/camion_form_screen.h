#pragma once

#include "session/boutique.h"
#include "trucks/camion.h"

#include <QString>

#include <optional>

// The two-step truck form: a new truck of the shop, or an edit of the one given. It answers the
// saved truck's id, nothing when closed without saving.
struct CamionFormScreen {
    struct Args {
        Boutique shop;
        std::optional<Camion> camion;
    };
    using Result = QString;
    static inline const QString name = QStringLiteral("camion_form");
};
