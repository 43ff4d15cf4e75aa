#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// What every reader of a supplier document's payment or receipt entries uses. Entries are never
// removed: a deleted one is marked "supprime" true and kept.
namespace FournisseurPaiementUtils {

// False only when "supprime" is exactly the boolean true.
bool estActif(const docdb::Map& entry);
// The active entries, in list order (entries that are not maps are skipped).
docdb::Array actifs(const docdb::Array& list);
// The active entries' "montant" summed, each truncated toward zero; a missing one counts 0.
// Fails with records::RecordError on an amount that is not a number.
qint64 calculerMontantPaye(const docdb::Array& list);
// The amount in the entry's own currency ("120,50 $") when that currency is not the shop's and
// the amount is above 0; none otherwise.
std::optional<QString> deviseEtrangereLabel(const docdb::Map& entry, const QString& deviseBoutique);
// A stored method ("Espèces", "Virement") in the screen's language; one it does not know as stored.
QString methodeLabel(const QString& methode);

}  // namespace FournisseurPaiementUtils
