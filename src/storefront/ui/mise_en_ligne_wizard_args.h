#pragma once

#include "session/boutique.h"

#include <QString>

#include <functional>

// The go-live wizard as the hub pushes it: from its first step, or where it stopped; onUpdated
// runs after each of its writes.
struct MiseEnLigneWizardArgs {
    static inline const QString route = QStringLiteral("mise_en_ligne");
    Boutique shop;
    bool resume = true;
    std::function<void()> onUpdated;
};
