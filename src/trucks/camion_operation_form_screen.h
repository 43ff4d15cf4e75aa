#pragma once

#include "session/boutique.h"
#include "trucks/camion.h"
#include "trucks/camion_operation.h"
#include "trucks/camion_operation_type.h"

#include <QString>

// The form recording one income or expense of a truck, its kind fixed by the caller. It answers
// the recorded operation, nothing when closed without one.
struct CamionOperationFormScreen {
    struct Args {
        Boutique shop;
        Camion camion;
        CamionOperationType type = CamionOperationType::depense;
    };
    using Result = CamionOperation;
    static inline const QString name = QStringLiteral("camion_operation_form");
};
