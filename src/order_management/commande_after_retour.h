#pragma once

#include "docdb/database.h"
#include "orders/commande.h"
#include "orders/retour_defectueux.h"

#include <QCoro/QCoroTask>

#include <optional>

class WriteGuardService;

// The order as a just-recorded defective return leaves it, for the detail sheet to show before
// the database has it, and the order read afresh.
namespace CommandeAfterRetour {

// The returned product's lines take the quantity in order (RetourLignes); a refund
// also raises "montant_rembourse_sav" and appends its refund line, unless the list already holds
// one of that return. Reads nothing.
Commande apply(const Commande& order, const RetourDefectueux& retour, const platform::Clock& clock);

// The order's document read offline-safe; none when it is gone, empty or cannot be read.
QCoro::Task<std::optional<Commande>> reload(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock,
                                            QString id);

}  // namespace CommandeAfterRetour
