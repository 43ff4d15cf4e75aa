#pragma once

#include "cash/cash_device.h"
#include "orders/commande.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The paid-quantity control's one write: how many units of a line of a credit order are paid
// in full. It needs the right to take payments, reads the stored order afresh and changes only
// that line's three keys, so a return or another change recorded meanwhile on another till
// survives; a line that no longer holds the same product is refused.
namespace CommandeLignePaiement {

struct Outcome {
    std::optional<Commande> order;  // as now stored, on success
    QString errorKey;               // "access_denied", "line_changed_reload"
};

QCoro::Task<Outcome> markPaid(CashDevice device, Commande shown, int index, qint64 chosen);

}  // namespace CommandeLignePaiement
