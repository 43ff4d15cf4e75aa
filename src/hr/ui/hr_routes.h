#pragma once

#include "hr/ui/hr_ui_sources.h"
#include "session/boutique.h"

#include <QString>

// The employees page of a shop, reached from the HR hub.
struct EmployesPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("rh_employes");
};

// The HR screens: the drawer's HR entry (a hub of the module's pages built so far, for the
// chosen shop), the employees page, the employee sheet and the employee picker. What the
// sources name outlives the routes.
void registerHrRoutes(HrUiSources sources);
