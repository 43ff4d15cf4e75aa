#pragma once

#include "docdb/types.h"

#include <vector>

// What a device and the shared server exchange, as maps in the codec's wire form
// (codec::encodeWire): writes with their transforms, queries, aggregates and documents.
// Every reader checks kinds and throws Error("invalid-argument") for anything malformed.
namespace docdb::wire {

Map fromWrite(const Write& w);
Write toWrite(const Map& m);

Map fromQuery(const QuerySpec& q);
// Also refuses a query that eval::validate refuses.
QuerySpec toQuery(const Map& m);

Map fromAggregateField(const AggregateField& f);
AggregateField toAggregateField(const Map& m);

// A document as the server answers it: its path and, when it exists, its fields.
Map fromDocument(const QString& path, const std::optional<Map>& data);

// Reading helpers over a received map.
QString text(const Map& m, const QString& key);
std::optional<QString> optionalText(const Map& m, const QString& key);
const Array& array(const Map& m, const QString& key);
const Map& map(const Map& m, const QString& key);

}  // namespace docdb::wire
