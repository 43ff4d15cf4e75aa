#pragma once

#include "docdb/value.h"

#include <QString>
#include <QVariant>

namespace platform {
class KeyValueStore;
}

// Turn date values into the forms the database and the local key-value store accept.
//
// Input is a QVariant tree: QVariantMap / QVariantHash or any other registered associative
// container (its keys, numbers included, become their text forms), QVariantList / QStringList
// or any other sequence, QDateTime, docdb::Timestamp, and plain scalars (which pass through
// Value::fromVariant). docdb::Value trees are accepted as such. The input is never modified.

// Date-times become database timestamps of the same instant (an invalid date-time becomes
// null); timestamps and everything else are kept.
docdb::Value sanitizeForFirestore(const QVariant& value);
docdb::Map sanitizeMapForJson(const QVariantMap& map);
// A map-shaped variant; anything else gives an empty map.
docdb::Map sanitizeMapForJson(const QVariant& map);

// Date-times become milliseconds since the epoch (rounded towards minus infinity), timestamps
// seconds × 1000 + nanoseconds ÷ 1,000,000.
docdb::Value sanitizeForLocalStorage(const QVariant& value);
docdb::Value sanitizeForLocalStorage(const docdb::Value& value);

// Writes the converted copy of value under key.
void writeLocalStoreSafe(platform::KeyValueStore& store, const QString& key, const QVariant& value);
void writeLocalStoreSafe(platform::KeyValueStore& store, const QString& key, const docdb::Value& value);
