#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a cash session in "caisses" and of its transactions, in one place.
namespace CaisseKeys {
inline const QString& collection = Collections::caisses;
inline const QString openedAt = QStringLiteral("openedAt");
inline const QString dateOnly = QStringLiteral("date_only");
inline const QString closedAt = QStringLiteral("closedAt");
inline const QString initialAmount = QStringLiteral("initialAmount");
inline const QString closingAmount = QStringLiteral("closingAmount");
inline const QString boutique = QStringLiteral("boutique");
inline const QString utilisateur = QStringLiteral("utilisateur");
// The former form's array of the session's transactions, still read and corrected.
inline const QString transactions = QStringLiteral("transactions");
// Each transaction's own document: caisses/{session}/transactions/{transactionId}.
inline const QString& transactionsCollection = Collections::transactions;
// The session's running totals of those documents, kept by increments.
inline const QString totalTransactions = QStringLiteral("total_transactions");
inline const QString nombreTransactions = QStringLiteral("nombre_transactions");
// When a transaction's document was written: its place among transactions of the same time
// (an edit's carries its sale's time).
inline const QString createdAt = QStringLiteral("created_at");
// The transaction's place in its session's history, given by the writer that added it (a batch
// sent again keeps it, where "created_at" moves).
inline const QString sequence = QStringLiteral("sequence");
inline const QString autoClosed = QStringLiteral("auto_closed");
inline const QString currencyArchiveId = QStringLiteral("currency_archive_id");
inline const QString boutiqueId = QStringLiteral("boutique.id");
inline const QString utilisateurId = QStringLiteral("utilisateur.id");
// One transaction's map.
inline const QString transactionId = QStringLiteral("transactionId");
inline const QString amount = QStringLiteral("amount");
inline const QString type = QStringLiteral("type");
inline const QString timestamp = QStringLiteral("timestamp");
}  // namespace CaisseKeys
