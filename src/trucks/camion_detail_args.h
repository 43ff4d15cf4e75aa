#pragma once

#include "session/boutique.h"
#include "trucks/camion.h"

#include <QString>

// The truck's detail page, pushed by the truck list for one truck of the shop.
struct CamionDetailArgs {
    Boutique shop;
    Camion camion;
    static inline const QString route = QStringLiteral("camion_detail");
};
