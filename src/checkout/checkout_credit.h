#pragma once

#include "sale/sale_draft.h"
#include "session/boutique.h"

#include <QDate>

#include <optional>

// What a checkout sale leaves on credit and whether it asks for a reminder day.
namespace CheckoutCredit {

// The unpaid rest, held between 0 and the amount to pay.
qint64 rest(qint64 montantTtc, qint64 paye);
// Whether a rest of at least 1 asks for a reminder day: not in delivery, cargo or pressing shops.
bool asksReminder(const Boutique& shop);
// The credit fields for a rest and a reminder day (none: saved without a reminder).
SaleDraft::Credit creditFor(const Boutique& shop, qint64 rest, const std::optional<QDate>& reminder);

}  // namespace CheckoutCredit
