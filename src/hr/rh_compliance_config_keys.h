#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of an enterprise's payroll settings in "rh_compliance_config", whose
// document id is the enterprise id.
namespace RhComplianceConfigKeys {
inline const QString& collection = Collections::rhComplianceConfig;
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString heuresSupSeuilJour = QStringLiteral("heures_sup_seuil_jour");
inline const QString joursOuvresMois = QStringLiteral("jours_ouvres_mois");
inline const QString heuresParJour = QStringLiteral("heures_par_jour");
inline const QString tauxHsTier1 = QStringLiteral("taux_hs_tier1");
inline const QString tauxHsTier2 = QStringLiteral("taux_hs_tier2");
inline const QString retentionBulletinsAnnees = QStringLiteral("retention_bulletins_annees");
// Written by a writer, never read back.
inline const QString updatedAt = QStringLiteral("updated_at");
}  // namespace RhComplianceConfigKeys
