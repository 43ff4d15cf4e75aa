#pragma once

#include "docdb/database.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class WriteGuardService;

// How a shop's or an enterprise's storefront settings map is written back: over what is stored
// now, read fresh, so that keys another screen or tool wrote are kept; then normalised through
// the record. The caller writes the result with the record's own update.
namespace SiteWebPersist {

// Nested maps merged key by key: what the stored map holds and the patch lacks stays; a key
// already there keeps its place, a new one is appended.
docdb::Map mergeMaps(docdb::Map stored, const docdb::Map& patch);

// What the patch changes against the copy its caller started from, nested maps key by key: a
// caller sends its whole record, and a key it left as it read it must not overwrite what another
// screen or device stored since.
docdb::Map changesOf(const docdb::Map& base, const docdb::Map& patch);

// The patch over the stored map, normalised through the shop's record and merged back, so that
// unknown keys and unknown sub-keys of "vitrine_copy" and "sms_templates" survive. Throws
// records::RecordError where the shop's record cannot read the merged map.
docdb::Map composeBoutiqueWrite(const std::optional<QString>& typeActivite, const docdb::Map& patch, const docdb::Map& stored);
// The same through the enterprise's record; never fails.
docdb::Map composeEntrepriseWrite(const docdb::Map& patch, const docdb::Map& stored);

// The stored "site_web" of the shop read fresh: an empty map when the document holds none, the
// fallback for a missing document or a failed read. Never fails.
QCoro::Task<docdb::Map> fetchBoutiqueRaw(docdb::Database db, WriteGuardService& guard, QString boutiqueId, docdb::Map fallback);
QCoro::Task<docdb::Map> fetchEntrepriseRaw(docdb::Database db, WriteGuardService& guard, QString entrepriseId, docdb::Map fallback);

// The fetch (the fallback without an id, no read) and the compose of the patch's changes
// against the fallback, the caller's own copy.
QCoro::Task<docdb::Map> mergeBoutiquePatch(docdb::Database db, WriteGuardService& guard, QString boutiqueId,
                                           std::optional<QString> typeActivite, docdb::Map fallback, docdb::Map patch);
QCoro::Task<docdb::Map> mergeEntreprisePatch(docdb::Database db, WriteGuardService& guard, QString entrepriseId,
                                             docdb::Map fallback, docdb::Map patch);

}  // namespace SiteWebPersist
