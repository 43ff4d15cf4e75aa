#pragma once

#include "session/boutique.h"

#include <QString>

// The shop's truck list, pushed by the fleet dashboard.
struct CamionsListArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("camions_list");
};
