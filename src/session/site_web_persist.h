#pragma once

#include "docdb/database.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class WriteGuardService;

// How a shop's storefront settings map is written back: over what the shop holds now, so that
// keys another screen wrote since the shop was read are kept.
namespace SiteWebPersist {

// Nested maps merged key by key: what the stored map holds and the patch lacks stays.
docdb::Map mergeMaps(docdb::Map stored, const docdb::Map& patch);

// The shop's stored "site_web" read fresh (the fallback without an id, for a missing document or
// a failed read; an empty map when the stored value is no map), the patch merged over it, then
// the result normalised for the business type and merged over it again.
QCoro::Task<docdb::Map> mergeBoutiquePatch(docdb::Database db, WriteGuardService& guard, QString boutiqueId, std::optional<QString> typeActivite, docdb::Map fallback,
                                           docdb::Map patch);

}  // namespace SiteWebPersist
