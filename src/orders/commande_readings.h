#pragma once

#include "docdb/value.h"
#include "session/boutique.h"

#include <QString>
#include <QStringList>

#include <optional>

// The readings the order and draft records share beyond the foundation's strict ones.
namespace OrderReadings {

// A list, empty when absent or null; another kind throws records::RecordError.
docdb::Array strictList(const docdb::Map& map, const QString& key);
// Each element in its text form (nulls dropped).
QStringList textList(const docdb::Array& list);
// A copy of the map; anything else is an empty map.
docdb::Map mapOrEmpty(const docdb::Map& map, const QString& key);
// A timestamp or null; another kind throws records::RecordError.
docdb::Value timestampOrNull(const docdb::Map& map, const QString& key);
// Any value in its text form; none when absent or null.
std::optional<QString> looseText(const docdb::Map& map, const QString& key);
// The shop record of an embedded copy. A copy the shop record cannot read (no name, no
// enterprise) still gives its id and the flags the profit rules read; no copy: every default.
Boutique shopFromCopy(const docdb::Map& copy);

}  // namespace OrderReadings
