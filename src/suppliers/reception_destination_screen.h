#pragma once

#include "session/boutique.h"
#include "stock/emplacement_stock.h"

#include <QString>

// The reception's destination chosen on a page of its own, opened through the caller's
// navigator: it answers the location confirmed, nothing when closed.
struct ReceptionDestinationScreen {
    struct Args {
        Boutique shop;
    };
    using Result = EmplacementStock;
    static inline const QString name = QStringLiteral("reception_destination");
};
