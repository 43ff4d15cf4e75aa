#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace PaymentHelpers {
// "Chèque" and "cheque", whatever the case and the spaces around.
bool isChequePaymentMethod(const QString& method);

// One payment line {"id", "date_paiement", "montant", "methode"}; "no_cheque" only for a
// cheque with a number that is not blank, "pourboire" only above 0. The date is the caller's
// (its clock), so lines are never stamped behind its back.
docdb::Map buildPaiementEntry(const QString& methode, qint64 montant, const QDateTime& datePaiement,
                              const std::optional<QString>& noCheque = std::nullopt,
                              std::optional<qint64> pourboire = std::nullopt);

// "check_number_label: <number>" for a line carrying a cheque number that is not blank.
std::optional<QString> paiementChequeSubtitle(const docdb::Map& paiement);

// Sum of the order's "paiements" amounts up to and including index; past the end, all of them.
qint64 cumulativePaidAt(const docdb::Map& order, qsizetype index);
}  // namespace PaymentHelpers
