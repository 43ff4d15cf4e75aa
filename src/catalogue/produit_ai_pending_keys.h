#pragma once

#include <QString>

// The stored names of one product-assistant job an editor still has to apply, as kept in the
// local key "product_ai_pending_jobs".
namespace ProduitAiPendingKeys {
inline const QString jobId = QStringLiteral("jobId");
inline const QString boutiqueId = QStringLiteral("boutiqueId");
inline const QString produitId = QStringLiteral("produitId");
inline const QString createdAt = QStringLiteral("createdAt");
}  // namespace ProduitAiPendingKeys
