#pragma once

#include <QString>

// The cash back office's screens, reached by route name.
namespace CashRoutes {
// shop (its embedded map), and for an archive its id and currency
inline const QString historiqueCaisse = QStringLiteral("historique_caisse");
inline const QString boutique = QStringLiteral("boutique");
inline const QString archiveId = QStringLiteral("archive_id");
inline const QString archiveCurrency = QStringLiteral("archive_currency");
}  // namespace CashRoutes
