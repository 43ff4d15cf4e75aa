#pragma once

#include "docdb/value.h"

#include <QByteArray>
#include <QString>

// Plain JSON text for values, keeping map key order and telling 5 from 5.0 (QJsonObject sorts
// keys and QJsonValue merges the number kinds). Timestamps are written as
// {"_seconds": s, "_nanoseconds": n}, bytes as Base64 text; both read back as those forms.
namespace docdb::json {

QByteArray write(const Value& value);
// Throws docdb::Error("invalid-argument") on malformed text and on a map of more than
// codec::kMaxMapKeys keys. A key given twice keeps its first place and its last value.
Value read(const QByteArray& text);
// Same, without throwing: a null value and the error message in *error.
Value read(const QByteArray& text, QString* error);

}  // namespace docdb::json
