#pragma once

#include "foundation/collections.h"
#include "ledger/cash_transaction_keys.h"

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
// Each transaction's own document (caisses/{session}/transactions/{transactionId}) and the
// session's running totals of them: the ledger writes them (CashTransactionKeys).
inline const QString& transactionsCollection = CashTransactionKeys::collection;
inline const QString& totalTransactions = CashTransactionKeys::totalTransactions;
inline const QString& nombreTransactions = CashTransactionKeys::nombreTransactions;
inline const QString& createdAt = CashTransactionKeys::createdAt;
inline const QString& sequence = CashTransactionKeys::sequence;
inline const QString autoClosed = QStringLiteral("auto_closed");
inline const QString currencyArchiveId = QStringLiteral("currency_archive_id");
inline const QString boutiqueId = QStringLiteral("boutique.id");
inline const QString utilisateurId = QStringLiteral("utilisateur.id");
// One transaction's map.
inline const QString& transactionId = CashTransactionKeys::transactionId;
inline const QString& amount = CashTransactionKeys::amount;
inline const QString& type = CashTransactionKeys::type;
inline const QString& timestamp = CashTransactionKeys::timestamp;
}  // namespace CaisseKeys
