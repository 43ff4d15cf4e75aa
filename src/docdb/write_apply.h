#pragma once

#include "docdb/types.h"

#include <optional>

namespace docdb::apply {

// Checks what can be checked without the stored document (paths, field values in arrays,
// field delete in a plain set); throws Error("invalid-argument").
void checkWrite(const Write& write);

// Throws Error("invalid-argument") for a resolved document the decoder could not read back:
// values nested deeper than codec::kMaxDepth, timestamps outside years 1 to 9999 or with
// nanoseconds outside 0 to 999,999,999, more than codec::kMaxFields fields. The size limit is
// checked where it is encoded.
void checkStorable(const QString& path, const Map& document);

// The document after the write, given the stored one (nullopt when absent). Field values are
// resolved against the stored values; now is the commit's server time. An update of a
// missing document throws Error("not-found"), a create of an existing one "already-exists".
// Returns nullopt for a delete.
std::optional<Map> applyWrite(const Write& write, const std::optional<Map>& current, const Timestamp& now);

// A field value resolved against the value it replaces (nullptr when absent). Returns
// nullopt when the field is to be removed.
std::optional<Value> resolveTransform(const Transform& t, const Value* previous, const Timestamp& now);

}  // namespace docdb::apply
