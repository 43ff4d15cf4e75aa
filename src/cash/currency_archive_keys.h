#pragma once

#include <QString>

// The stored names of a currency change's archive that the cash and order screens use: the
// archive of a shop, and its credit orders' rows, a subcollection of it.
namespace CurrencyArchiveKeys {
inline const QString collection = QStringLiteral("currency_change_archives");
inline const QString ventesCredit = QStringLiteral("ventes_credit");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString commandeId = QStringLiteral("commande_id");
inline const QString snapshot = QStringLiteral("snapshot");
}  // namespace CurrencyArchiveKeys
