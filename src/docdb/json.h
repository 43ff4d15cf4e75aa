#pragma once

#include "docdb/value.h"

#include <QByteArray>
#include <QString>

// Plain JSON text for values, keeping map key order and telling 5 from 5.0 (QJsonObject sorts
// keys and QJsonValue merges the number kinds). Timestamps are written as
// {"_seconds": s, "_nanoseconds": n}, bytes as Base64 text; both read back as those forms.
namespace docdb::json {

QByteArray write(const Value& value);
// Throws docdb::Error("invalid-argument") on malformed text.
Value read(const QByteArray& text);
// Same, without throwing: a null value and the error message in *error.
Value read(const QByteArray& text, QString* error);

}  // namespace docdb::json
