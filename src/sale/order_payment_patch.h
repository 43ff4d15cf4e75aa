#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// The order fields one payment, or one correction of a payment, changes.
//
// A payment is written as field values (increments and unions), so that two tills paying the
// same order, or one paying offline, never lose each other's entry; its local view gives the
// same figures in absolute values for the screen's copy and the profit figures. A correction
// rewrites the list, and is computed from the order as the database holds it at that moment.
namespace OrderPaymentPatch {

// "montant_payer" +amount, "credit" −amount, the entry appended to "paiements", its method to
// "methodes" (a set: a method paid twice is listed once), "pourboire" +tip only above 0.
docdb::Map payment(const docdb::Map& entry, qint64 amount, qint64 tip);
// The stored order with that payment applied (absolute values, the method listed once).
docdb::Map paymentApplied(const docdb::Map& stored, const docdb::Map& entry, qint64 amount, qint64 tip);

// "montant_ttc", else "montant_total": the bound of a correction's credit.
qint64 total(const docdb::Map& order);

// The index of the entry shown in the stored list: by its "id", by its index when it has none;
// none when it is gone or no longer the one shown (another amount, method or date), or when the
// list is no longer the one shown (another till added or corrected a payment meanwhile).
std::optional<qsizetype> findEntry(const docdb::Map& stored, const docdb::Map& shownOrder, const docdb::Map& shownEntry,
                                   qsizetype shownIndex);

// A change's entry: a new id, the method, amount and cheque number given, and the old entry's
// "date_paiement", "jour_anterieur", "date_origine" and "pourboire", so the day it counts for in
// the figures and the order's tip total stay as they were.
docdb::Map replacement(const docdb::Map& old, const QString& methode, qint64 montant, const std::optional<QString>& noCheque);

// The entry at index replaced: "montant_payer", "paiements", "methodes" (every entry's method
// in order), "credit" max(0, total − paid), "pro_format" false once a restaurant order is paid.
docdb::Map change(const docdb::Map& stored, qsizetype index, const docdb::Map& replacement);
// The entry at index removed: paid max(0, paid − amount), credit kept within 0 and the total.
docdb::Map removal(const docdb::Map& stored, qsizetype index);

// The stored map with a patch of absolute values applied.
docdb::Map applied(const docdb::Map& stored, const docdb::Map& patch);

}  // namespace OrderPaymentPatch
