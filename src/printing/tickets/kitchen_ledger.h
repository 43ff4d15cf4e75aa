#pragma once

#include "docdb/database.h"
#include "printing/tickets/kitchen_ledger_keys.h"
#include "orders/commande.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

class WriteGuardService;

namespace platform {
class Clock;
}

// What the kitchen already got of each order line, in "lignes_cuisine_imprimees": one document
// per line and print that sent something new, never changed afterwards, held by its shop
// ("boutique_id"; documents written before it was recorded have none).
namespace KitchenLedger {

inline const QString& collection = KitchenLedgerKeys::collection;
inline const QString& boutiqueIdField = KitchenLedgerKeys::boutiqueId;

struct PrintedInfo {
    bool printed = false;
    qint64 quantiteImprimee = 0;
};

// The sum of what was sent for the line; a ledger that cannot be read counts as empty. Read
// from the cache alone while guard is offline.
QCoro::Task<PrintedInfo> getLignePrintedInfo(docdb::Database db, WriteGuardService& guard, QString boutiqueId,
                                             QString numeroCommande, int ligneIndex);
// The quantity to send: the line's quantity less what was sent, never below 0.
QCoro::Task<qint64> quantityToPrint(docdb::Database db, WriteGuardService& guard, QString boutiqueId, QString numeroCommande,
                                    int ligneIndex, qint64 quantite);

// Records what the last kitchen print sent: for every kitchen line (of lineIndices only, when
// given) the difference since the last record. Documents are added after the whole reading, in
// line order, stamped with the clock's time; nothing is added when any read fails; a later
// refusal is told to guard. Never throws.
QCoro::Task<void> markCuisineLinesAsPrinted(docdb::Database db, WriteGuardService& guard, platform::Clock& clock,
                                            Commande commande, std::optional<QSet<int>> lineIndices = std::nullopt);

}  // namespace KitchenLedger
