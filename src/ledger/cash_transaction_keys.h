#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a cash transaction's document (caisses/{session}/transactions/{id}) and of
// the session's running totals it moves. The ledger writes them; the cash sessions read them
// through CaisseKeys.
namespace CashTransactionKeys {
inline const QString& sessions = Collections::caisses;
inline const QString& collection = Collections::transactions;
inline const QString transactionId = QStringLiteral("transactionId");
inline const QString amount = QStringLiteral("amount");
inline const QString type = QStringLiteral("type");
inline const QString timestamp = QStringLiteral("timestamp");
// When the document was written: its place among transactions of the same time.
inline const QString createdAt = QStringLiteral("created_at");
// Its place in the session's history, given by the writer (a batch sent again keeps it).
inline const QString sequence = QStringLiteral("sequence");
// The session's totals of its transactions' documents, kept by increments.
inline const QString totalTransactions = QStringLiteral("total_transactions");
inline const QString nombreTransactions = QStringLiteral("nombre_transactions");
}  // namespace CashTransactionKeys
