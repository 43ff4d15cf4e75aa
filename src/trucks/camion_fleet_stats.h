#pragma once

#include "docdb/value.h"

#include <QString>

// The fleet dashboard's figures of one shop (CamionService::dashboardStats). The totals cover
// every operation of the shop, those of trucks deleted since included.
struct CamionFleetStats {
    qint64 camionsCount = 0;
    qint64 camionsActifs = 0;  // stored "statut" exactly "actif", or none
    qint64 camionsAlerte = 0;  // stored "statut" exactly "en_panne" or "maintenance"
    qint64 totalRecettes = 0;
    qint64 totalDepenses = 0;
    qint64 operationsCount = 0;

    qint64 resultat() const { return totalRecettes - totalDepenses; }

    // The figures under their keys: "camions_count", "camions_actifs", "camions_alerte",
    // "total_recettes", "total_depenses", "resultat", "operations_count".
    docdb::Map toMap() const;
};

namespace CamionFleetStatsKeys {
inline const QString camionsCount = QStringLiteral("camions_count");
inline const QString camionsActifs = QStringLiteral("camions_actifs");
inline const QString camionsAlerte = QStringLiteral("camions_alerte");
inline const QString totalRecettes = QStringLiteral("total_recettes");
inline const QString totalDepenses = QStringLiteral("total_depenses");
inline const QString resultat = QStringLiteral("resultat");
inline const QString operationsCount = QStringLiteral("operations_count");
}  // namespace CamionFleetStatsKeys
