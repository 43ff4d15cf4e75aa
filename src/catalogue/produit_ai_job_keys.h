/*
 * Gives the field names of a job document and the name of the callable that starts one, so that
 * reads, queries and updates share one spelling.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a product-assistant job in "product_ai_jobs", in one place.
namespace ProduitAiKeys {
inline const QString& collection = Collections::productAiJobs;
// The owner's id: watching and clearing all filter on it, and deleteJob compares it before
// removing.
inline const QString uid = QStringLiteral("uid");
inline const QString status = QStringLiteral("status");
inline const QString request = QStringLiteral("request");
inline const QString result = QStringLiteral("result");
inline const QString error = QStringLiteral("error");
inline const QString createdAt = QStringLiteral("createdAt");
inline const QString updatedAt = QStringLiteral("updatedAt");
inline const QString clientApplied = QStringLiteral("clientApplied");
inline const QString createdProduitId = QStringLiteral("createdProduitId");
inline const QString callable = QStringLiteral("startProductAiAssist");
}  // namespace ProduitAiKeys
