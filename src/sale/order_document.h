#pragma once

#include "docdb/value.h"
#include "sale/sale_draft.h"
#include "session/utilisateur.h"

#include <optional>

// The order document of a draft, as each kind of sale has always stored it: its fields and their
// order, before the writer adds the user, the search terms, the stock record and the profit.
// cashier is who is signed in ("caissier").
namespace OrderDocument {

docdb::Map build(const SaleDraft& draft, const std::optional<Utilisateur>& cashier);

// Each kind's own document.
docdb::Map checkout(const SaleDraft& draft, const std::optional<Utilisateur>& cashier);
docdb::Map freeInvoice(const SaleDraft& draft, const std::optional<Utilisateur>& cashier);
docdb::Map restaurant(const SaleDraft& draft, const std::optional<Utilisateur>& cashier);
docdb::Map manualCredit(const SaleDraft& draft, const std::optional<Utilisateur>& cashier);

}  // namespace OrderDocument
