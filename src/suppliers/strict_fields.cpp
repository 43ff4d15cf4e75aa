/*
 * Reads fields out of a stored map and throws a RecordError naming the key when one does not fit.
 * The required readers go through present, which settles missing and null, then test the kind
 * themselves; the two lenient ones accept an absent value but still refuse a wrong kind.
 */
#include "suppliers/strict_fields.h"

#include "foundation/record_fields.h"

namespace {
[[noreturn]] void refuse(const QString& errorKey, const QString& field) { throw records::RecordError(errorKey, field); }
}  // namespace

namespace StrictFields {

// The reference points into the map passed in, so that map must outlive it; the readers below
// return their results by value.
const docdb::Value& present(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = map.find(key);
    if (!v || v->isNull()) refuse(records::ErrorKeys::missingField, key);
    return *v;
}

QDateTime requiredDate(const docdb::Map& map, const QString& key) {
    const docdb::Value& v = present(map, key);
    if (!v.isTimestamp()) refuse(records::ErrorKeys::invalidField, key);
    return v.toDateTime();
}

std::optional<QDateTime> optionalDate(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    // Absence gives nullopt, but a date stored as text, for instance, is still refused.
    if (v.isNull()) return std::nullopt;
    if (!v.isTimestamp()) refuse(records::ErrorKeys::invalidField, key);
    return v.toDateTime();
}

qint64 requiredInt(const docdb::Map& map, const QString& key) {
    const docdb::Value& v = present(map, key);
    // A number held as another kind is refused, not rounded.
    if (!v.isInt()) refuse(records::ErrorKeys::invalidField, key);
    return v.toInt();
}

docdb::Map requiredMap(const docdb::Map& map, const QString& key) {
    const docdb::Value& v = present(map, key);
    if (!v.isMap()) refuse(records::ErrorKeys::invalidField, key);
    return v.toMap();
}

docdb::Array requiredArray(const docdb::Map& map, const QString& key) {
    const docdb::Value& v = present(map, key);
    if (!v.isArray()) refuse(records::ErrorKeys::invalidField, key);
    return v.toArray();
}

docdb::Array arrayOrEmpty(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isArray()) return v.toArray();
    if (!v.isNull()) refuse(records::ErrorKeys::invalidField, key);
    return {};
}

}  // namespace StrictFields
