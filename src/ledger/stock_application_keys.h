#pragma once

#include "foundation/collections.h"

#include <QString>

// The mark a document's stock leaves in "stock_applications" when it goes in, under
// "<kind>_<document id>": created in the stock's own batch, so that two devices applying the
// same document at once see one of their batches refused.
namespace StockApplicationKeys {
inline const QString& collection = Collections::stockApplications;
inline const QString document = QStringLiteral("document");      // the document's path
inline const QString boutiqueId = QStringLiteral("boutique_id");  // the shop whose stock moved
inline const QString appliedAt = QStringLiteral("applied_at");    // server time of the write

// The kinds of documents marked.
inline const QString bonCommande = QStringLiteral("bon_commande");
inline const QString transfert = QStringLiteral("transfert");
}  // namespace StockApplicationKeys
