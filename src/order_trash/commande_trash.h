#pragma once

#include "cash/cash_device.h"
#include "docdb/database.h"
#include "orders/commande.h"

#include <QCoro/QCoroTask>
#include <QString>

class LedgerBatch;

// Trash and restore of an order, each one ledger batch committed once: stock, voucher balance,
// the cash reversal of every payment and the "trashed" flag land together or not at all.
namespace CommandeTrash {

namespace Tags {
inline const QString moveToTrash = QStringLiteral("moveToTrash");
inline const QString moveToTrashSimple = QStringLiteral("moveToTrash.simple");
inline const QString restoreFromTrash = QStringLiteral("restoreFromTrash");
inline const QString restoreFromTrashSimple = QStringLiteral("restoreFromTrash.simple");
}  // namespace Tags

namespace ErrorKeys {
inline const QString alreadyInTrash = QStringLiteral("order_already_in_trash");
inline const QString notInTrash = QStringLiteral("order_not_in_trash");
inline const QString mustOpenCashRegister = QStringLiteral("must_open_cash_register");
inline const QString batchFailed = QStringLiteral("stock_batch_failed");
inline const QString accessDenied = QStringLiteral("access_denied");
}  // namespace ErrorKeys

// Both read the stored order back first and act on what is stored. They fail (dorvik::Error
// whose translation key is one of the above) before anything is written when the right is
// missing, the order is already where it is sent, or a payment's day has no session; and
// after the commit when it was refused within its wait.
QCoro::Task<void> moveToTrash(Commande order, CashDevice device);
QCoro::Task<void> restoreFromTrash(Commande order, CashDevice device);

// "Annulation de commande (N1): Riz, Huile, par Awa"
QString caisseDescription(const Commande& order, const QString& prefix, const QString& userName);

// Queues the reversal (sign −1) or re-entry (+1) of the order's payments into the ledger batch,
// each into the device's open session when dated today, else into the shop's session of its
// day, under the trash's or the restore's cash ids (CashTransactionIds). Throws
// "must_open_cash_register" when one finds no session.
QCoro::Task<void> queueCaisseAdjustmentInBatch(LedgerBatch& ledger, Commande order, QString description, int sign,
                                               CashDevice device);

// Pro-formas and orders that did not take stock moved neither stock nor cash.
bool isSimple(const Commande& order);

}  // namespace CommandeTrash
