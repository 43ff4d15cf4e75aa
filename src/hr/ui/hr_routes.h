#pragma once

#include "hr/ui/hr_ui_sources.h"
#include "session/boutique.h"

#include <QString>

// The employees page of a shop, reached from the HR dashboard.
struct EmployesPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("rh_employes");
};

// The HR pages of a shop, each pushed with its shop: the month's payslips, the time entries and
// the company's biometric terminals, the absences, leave and bonuses, the employment contracts.
struct BulletinsPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("rh_bulletins");
};
struct PointagesPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("rh_pointages");
};
struct PointageDevicesPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("rh_pointage_devices");
};
struct AbsencesPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("rh_absences");
};
struct CongesPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("rh_conges");
};
struct PrimesPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("rh_primes");
};
struct ContratsEmployesPageArgs {
    Boutique shop;
    static inline const QString route = QStringLiteral("rh_contrats");
};

// The HR screens: the drawer's HR entry (the HR dashboard of the chosen shop), the employees
// page, the employee sheet and the employee picker. What the
// sources name outlives the routes.
void registerHrRoutes(HrUiSources sources);
