#pragma once

#include <QString>

// The one scheme of cash-transaction ids, for every kind of movement. A transaction is stored
// under its id, so a batch sent again writes it once: an id names one movement, never a state
// (an edit, a correction or a trash carries a suffix of its own, as two of them may move the
// same amount). The forms already written stay exactly as they are; new kinds get their own
// prefix here.
namespace CashTransactionIds {

// Eight hex digits, new at each call: what keeps repeatable movements apart.
QString uniqueSuffix();

// A new sale: "sale_<order>_main".
QString sale(const QString& orderId);
// An edit leaving paid on the order: "edit_<order>_<paid>_<suffix>".
QString saleEdit(const QString& orderId, qint64 paid);
// A free invoice at paid: "free_<order>_<paid>" (a caller coming back to a paid already posted
// asks the session for an unused form of it).
QString freeInvoice(const QString& orderId, qint64 paid);

// A payment on a stored order's credit; an entry without "id" is named by its index:
// "credit_<order>_<entry>".
QString creditPayment(const QString& orderId, const QString& entryId);
// A recorded payment changed to newAmount: "credit_adj_<order>_<entry>_<amount>_<suffix>".
QString paymentCorrection(const QString& orderId, const QString& entryId, qint64 newAmount);
// A recorded payment deleted: "credit_del_<order>_<entry>".
QString paymentDeletion(const QString& orderId, const QString& entryId);

// An order put in the trash or restored from it, one per payment entry (its id, its index, or
// "main" for an order without entries): "trash_<order>_<entry>_<suffix>",
// "restore_<order>_<entry>_<suffix>".
QString orderTrashed(const QString& orderId, const QString& entry);
QString orderRestored(const QString& orderId, const QString& entry);

// An expense or a cash entry (both are expense records): "depense_<id>"; its edit's difference
// "depense_edit_<id>_<suffix>"; its cancellation "depense_cancel_<id>".
QString expense(const QString& expenseId);
QString expenseEdit(const QString& expenseId);
QString expenseCancel(const QString& expenseId);

// A deposit on or a withdrawal from a customer's prepaid account: "compte_<movement>".
QString accountMovement(const QString& movementId);

// Money given back on an order's payment entry: "refund_<order>_<entry>".
QString refund(const QString& orderId, const QString& entryId);
// A customer's return paid back: "return_<return>".
QString returnRefund(const QString& returnId);

// A supplier paid from the till on a reception is the reception's expense (expense()); a rent
// collected is its invoice's sale (sale()): neither has a form of its own.

}  // namespace CashTransactionIds
