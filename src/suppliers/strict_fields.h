#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The strict readings of the purchasing documents: a required key missing (or null) or of
// another kind fails with records::RecordError naming it, so a document the screens would
// misread is refused whole.
namespace StrictFields {

const docdb::Value& present(const docdb::Map& map, const QString& key);
QDateTime requiredDate(const docdb::Map& map, const QString& key);
std::optional<QDateTime> optionalDate(const docdb::Map& map, const QString& key);
qint64 requiredInt(const docdb::Map& map, const QString& key);
docdb::Map requiredMap(const docdb::Map& map, const QString& key);
docdb::Array requiredArray(const docdb::Map& map, const QString& key);
// A list, or none when missing or null.
docdb::Array arrayOrEmpty(const docdb::Map& map, const QString& key);

}  // namespace StrictFields
