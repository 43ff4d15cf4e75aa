#pragma once

#include <QString>

// The stored names of a currency change's archive that the cash, order and customer screens use:
// the archive of a shop, and its credit orders' and customers' rows, subcollections of it.
namespace CurrencyArchiveKeys {
inline const QString collection = QStringLiteral("currency_change_archives");
inline const QString ventesCredit = QStringLiteral("ventes_credit");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString commandeId = QStringLiteral("commande_id");
inline const QString snapshot = QStringLiteral("snapshot");
inline const QString clientsCredit = QStringLiteral("clients_credit");
inline const QString clientId = QStringLiteral("client_id");
inline const QString bonAchat = QStringLiteral("bon_achat");
inline const QString soldeCompte = QStringLiteral("solde_compte");
}  // namespace CurrencyArchiveKeys
