#pragma once

#include "docdb/value.h"

#include <QString>
#include <QStringList>

#include <optional>

// The strict readings the real-estate records share beside records:: (a wrong kind fails with
// records::RecordError), and the two lenient ones their reading rules ask.
namespace ImmoFields {

// A whole number or null; another kind (a real included) fails.
std::optional<qint64> optionalInt(const docdb::Map& map, const QString& key);
// A real number, a whole number read as one; absent or null gives fallback; another kind fails.
double realOr(const docdb::Map& map, const QString& key, double fallback);
// A list of texts; absent or null gives none; another kind, or an element that is no text, fails.
QStringList textList(const docdb::Map& map, const QString& key);
// A map; absent or null gives an empty one; another kind fails.
docdb::Map mapOr(const docdb::Map& map, const QString& key);
// A whole number, or a text holding one ("3"); anything else, a real included, is none.
std::optional<qint64> lenientInt(const docdb::Value& value);
// The "id" of an embedded copy as text; empty when it has none.
QString idOf(const docdb::Map& copy);

docdb::Array toArray(const QStringList& texts);
docdb::Value nullable(const std::optional<qint64>& n);

}  // namespace ImmoFields
