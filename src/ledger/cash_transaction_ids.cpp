/*
 * Builds the ids of cash transactions from a prefix and the caller's own ids. Forms without a
 * suffix give the same id for the same input, so a repeat lands on the same document; forms with
 * uniqueSuffix() differ at each call, so their id must be made once and kept for a resend.
 */
#include "ledger/cash_transaction_ids.h"

#include <QUuid>

namespace CashTransactionIds {

// Id128 prints 32 hex digits without braces or dashes, of which the first eight are kept.
QString uniqueSuffix() { return QUuid::createUuid().toString(QUuid::Id128).left(8); }

QString sale(const QString& orderId) { return QStringLiteral("sale_%1_main").arg(orderId); }
QString saleEdit(const QString& orderId, qint64 paid) {
    return QStringLiteral("edit_%1_%2_%3").arg(orderId).arg(paid).arg(uniqueSuffix());
}
QString freeInvoice(const QString& orderId, qint64 paid) { return QStringLiteral("free_%1_%2").arg(orderId).arg(paid); }

QString creditPayment(const QString& orderId, const QString& entryId) {
    return QStringLiteral("credit_%1_%2").arg(orderId, entryId);
}
// Each arg() fills the lowest places left: order A1, entry 0 and amount 500 give
// "credit_adj_A1_0_500_" and the suffix.
QString paymentCorrection(const QString& orderId, const QString& entryId, qint64 newAmount) {
    return QStringLiteral("credit_adj_%1_%2_%3_%4").arg(orderId, entryId).arg(newAmount).arg(uniqueSuffix());
}
QString paymentDeletion(const QString& orderId, const QString& entryId) {
    return QStringLiteral("credit_del_%1_%2").arg(orderId, entryId);
}

QString orderTrashed(const QString& orderId, const QString& entry) {
    return QStringLiteral("trash_%1_%2_%3").arg(orderId, entry, uniqueSuffix());
}
QString orderRestored(const QString& orderId, const QString& entry) {
    return QStringLiteral("restore_%1_%2_%3").arg(orderId, entry, uniqueSuffix());
}

QString expense(const QString& expenseId) { return QStringLiteral("depense_") + expenseId; }
QString expenseEdit(const QString& expenseId) { return QStringLiteral("depense_edit_%1_%2").arg(expenseId, uniqueSuffix()); }
// No suffix: cancelling the same expense twice names the same transaction.
QString expenseCancel(const QString& expenseId) { return QStringLiteral("depense_cancel_") + expenseId; }

QString accountMovement(const QString& movementId) { return QStringLiteral("compte_") + movementId; }

QString refund(const QString& orderId, const QString& entryId) { return QStringLiteral("refund_%1_%2").arg(orderId, entryId); }
QString returnRefund(const QString& returnId) { return QStringLiteral("return_") + returnId; }

}  // namespace CashTransactionIds
