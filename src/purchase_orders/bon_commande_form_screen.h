#pragma once

#include "session/boutique.h"

#include <QString>

// The purchase-order creation form as a screen that answers its caller: opened with the shop,
// it answers the id of the order it created, or nothing when closed without saving.
struct BonCommandeFormScreen {
    struct Args {
        Boutique shop;
    };
    using Result = QString;
    static inline const QString name = QStringLiteral("bon_commande_form");
};
