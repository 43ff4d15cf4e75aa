#pragma once

#include "hr/pointage_device.h"
#include "session/boutique.h"

#include <QString>

#include <optional>

// The terminal form as a screen that answers its caller: opened for a shop, with the terminal
// to edit or none for a new one; it answers the id of the terminal saved, nothing when closed
// without saving.
struct PointageDeviceFormScreen {
    struct Args {
        Boutique shop;
        std::optional<PointageDevice> existing;
    };
    using Result = QString;
    static inline const QString name = QStringLiteral("pointage_device_form");
};
