/*
 * Reads typed values out of document maps and builds a few for writing. The strict readers take
 * null as absence but throw, naming the key, on a wrong kind; lenientInt and idOf answer none or
 * empty instead, so each record chooses which fields may stop its reading.
 */
#include "real_estate/immo_fields.h"

#include "foundation/record_fields.h"

namespace ImmoFields {

namespace {
[[noreturn]] void immoInvalid(const QString& key) { throw records::RecordError(records::ErrorKeys::invalidField, key); }
}  // namespace

std::optional<qint64> optionalInt(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isNull()) return std::nullopt;
    if (!v.isInt()) immoInvalid(key);
    return v.toInt();
}

double realOr(const docdb::Map& map, const QString& key, double fallback) {
    const docdb::Value v = map.value(key);
    if (v.isNull()) return fallback;
    // A stored 5 reads as 5.0; beyond 2^53 a whole number may lose its last digits.
    if (v.isInt()) return double(v.toInt());
    if (!v.isDouble()) immoInvalid(key);
    return v.toDouble();
}

QStringList textList(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isNull()) return {};
    if (!v.isArray()) immoInvalid(key);
    QStringList out;
    for (const docdb::Value& e : v.toArray()) {
        // One element of another kind fails the entire list; it is not skipped.
        if (!e.isString()) immoInvalid(key);
        out << e.toString();
    }
    return out;
}

docdb::Map mapOr(const docdb::Map& map, const QString& key) { return records::optionalMap(map, key).value_or(docdb::Map()); }

std::optional<qint64> lenientInt(const docdb::Value& value) {
    if (value.isInt()) return value.toInt();
    if (!value.isString()) return std::nullopt;
    bool ok = false;
    // " 12 " gives 12, while "3.5", an empty text or a number too large for 64 bits gives none.
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QString idOf(const docdb::Map& copy) {
    const docdb::Value v = copy.value(QStringLiteral("id"));
    return v.isString() ? v.toString() : QString();
}

docdb::Array toArray(const QStringList& texts) {
    docdb::Array out;
    for (const QString& t : texts) out.emplace_back(t);
    return out;
}

// None is written as null, which optionalInt reads back as none.
docdb::Value nullable(const std::optional<qint64>& n) { return n ? docdb::Value(*n) : docdb::Value(); }

}  // namespace ImmoFields
