#pragma once

#include "backend/access_rights.h"

namespace backend::access {

// A property, lease or transaction: judged by its module's table, except the derived states
// the dashboard brings up to date, which a holder of a real-estate consult right may write once
// due, at the server's time: a lease "Actif" past its end set "Expiré", a due date "En Attente"
// past its date set "En Retard", and the property of a lease expired in the same batch set
// "Vacant" without its tenant (checkImmobilierSweepBatch).
void checkImmobilier(const Rights& rights, const docdb::Write& write, const QString& path, const std::optional<docdb::Map>& before,
                     const std::optional<docdb::Map>& after, const Reader& read);
// A property vacated by a consulting user needs its lease's expiry in the same batch.
void checkImmobilierSweepBatch(const Rights& rights, const std::vector<docdb::ChangedDocument>& changes);

// An order of "origine" "immobilier", before or after the write: created unpaid with the right
// to issue real-estate documents, created paid, settled or removed with the right to record
// rent payments; no order turns into one or out of one. False for every other order, which
// keeps the orders table's rights.
bool checkImmobilierCommande(const Rights& rights, const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after);

}  // namespace backend::access
