#pragma once

#include <QString>

// The cash back office's screens, reached by route name.
namespace CashRoutes {
// shop (its embedded map), and for an archive ModuleArgs' archive id and currency, as every
// screen with an archive mode reads them
inline const QString historiqueCaisse = QStringLiteral("historique_caisse");
inline const QString boutique = QStringLiteral("boutique");
}  // namespace CashRoutes
